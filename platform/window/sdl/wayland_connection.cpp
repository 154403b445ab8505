#include "platform/window/sdl/wayland_connection.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <poll.h>

namespace {

void noteDone(void* data, wl_callback*, uint32_t) {
    *static_cast<bool*>(data) = true;
}

// Reads and dispatches what the compositor sent, waiting until deadline.
// False once the connection failed or nothing came in time.
bool readEventsBy(wl_display* display, std::chrono::steady_clock::time_point deadline) {
    while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0) {
            return false;
        }
    }
    wl_display_flush(display);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd socket{wl_display_get_fd(display), POLLIN, 0};
        const int ready = left > 0 ? poll(&socket, 1, static_cast<int>(left)) : 0;
        if (ready > 0) {
            return wl_display_read_events(display) == 0 &&
                   wl_display_dispatch_pending(display) >= 0;
        }
        if (ready == 0 || errno != EINTR) {
            wl_display_cancel_read(display);
            return false;
        }
    }
}

} // namespace

bool waylandRoundtripAnswered(wl_display* display) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(waylandAnswerMilliseconds);
    bool done = false;
    static const wl_callback_listener listener = {noteDone};
    wl_callback* callback = wl_display_sync(display);
    wl_callback_add_listener(callback, &listener, &done);
    while (!done && readEventsBy(display, deadline)) {
    }
    wl_callback_destroy(callback);
    return done;
}

bool waylandConnectionLost(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) {
        return false;
    }
    wl_display* display = info.info.wl.display;
    if (wl_display_get_error(display) != 0) {
        return true;
    }
    // A compositor on its way out answers no more; one merely slow to answer
    // within the bound is not taken for lost.
    waylandRoundtripAnswered(display);
    return wl_display_get_error(display) != 0;
}
