// SDL tries its video drivers in turn until one starts. Two Wayland cases go
// wrong inside SDL 2.26 and are kept from it here:
// - without XDG_RUNTIME_DIR no Wayland socket can be found, and libwayland
//   says so on stderr ("error: XDG_RUNTIME_DIR is invalid ...") before the
//   program's own message;
// - a compositor without a seat (weston's headless backend) makes SDL's
//   Wayland start-up crash, and a window there could take no keys anyway.
// - a compositor that stopped answering (stopped, or stuck) would keep the
//   program waiting for ever in its first round trip.
// Each way the Wayland driver is left out of the list SDL tries.
#include "platform/window/sdl/video_driver_sdl.h"
#include "platform/window/sdl/wayland_connection.h"

#include <SDL2/SDL.h>
#include <wayland-client.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string leftOutReason; // why Wayland was left out, for the user

bool isAbsolute(const char* path) {
    return path && path[0] == '/';
}

// What libwayland needs to find a compositor at all.
bool waylandSocketNamed() {
    return std::getenv("WAYLAND_SOCKET") || isAbsolute(std::getenv("WAYLAND_DISPLAY")) ||
           isAbsolute(std::getenv("XDG_RUNTIME_DIR"));
}

void noteGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    if (std::strcmp(interface, wl_seat_interface.name) == 0) {
        *static_cast<bool*>(data) = true;
    }
}

void forgetGlobal(void*, wl_registry*, uint32_t) {}

const char* waylandDisplayName() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name && *name ? name : "wayland-0";
}

// Connects once, lists the compositor's globals and disconnects.
bool compositorHasSeat() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        leftOutReason = std::string("no Wayland compositor answered at ") + waylandDisplayName();
        return false;
    }
    bool seat = false;
    static const wl_registry_listener listener = {noteGlobal, forgetGlobal};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &seat);
    const bool answered = waylandRoundtripAnswered(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!answered) {
        leftOutReason = std::string("the Wayland compositor at ") + waylandDisplayName() +
                        " did not answer within " + std::to_string(waylandAnswerMilliseconds) +
                        " ms";
        return false;
    }
    if (!seat) {
        leftOutReason = std::string("the Wayland compositor at ") + waylandDisplayName() +
                        " has no seat (no keyboard)";
    }
    return seat;
}

bool waylandUsable() {
    if (!waylandSocketNamed()) {
        leftOutReason = std::string("no Wayland socket can be found (WAYLAND_DISPLAY ") +
                        (std::getenv("WAYLAND_DISPLAY") ? "is relative" : "is not set") +
                        " and XDG_RUNTIME_DIR is not an absolute path)";
        return false;
    }
    return compositorHasSeat();
}

bool namesWayland(const std::string& driver) {
    return SDL_strcasecmp(driver.c_str(), "wayland") == 0;
}

// The drivers SDL would try: the user's list, or all it has in its own order.
std::string candidateDrivers() {
    const char* chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (chosen && *chosen) {
        return chosen;
    }
    std::string all;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        all += std::string(all.empty() ? "" : ",") + SDL_GetVideoDriver(i);
    }
    return all;
}

std::string withoutWayland(const std::string& drivers) {
    std::string kept;
    std::size_t start = 0;
    while (start <= drivers.size()) {
        std::size_t end = drivers.find(',', start);
        if (end == std::string::npos) {
            end = drivers.size();
        }
        const std::string driver = drivers.substr(start, end - start);
        if (!driver.empty() && !namesWayland(driver)) {
            kept += (kept.empty() ? "" : ",") + driver;
        }
        start = end + 1;
    }
    return kept;
}

bool mayTryWayland(const std::string& drivers) {
    return withoutWayland(drivers) != drivers;
}

} // namespace

const char* waylandLeftOutReason() {
    return leftOutReason.c_str();
}

std::string videoDriversToTry() {
    return candidateDrivers();
}

bool chooseVideoDrivers() {
    leftOutReason.clear();
    const std::string drivers = candidateDrivers();
    if (!mayTryWayland(drivers) || waylandUsable()) {
        return true;
    }
    const std::string kept = withoutWayland(drivers);
    if (kept.empty()) {
        return false;
    }
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, kept.c_str(), SDL_HINT_OVERRIDE);
    return true;
}
