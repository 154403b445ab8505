#include "platform/window/sdl/x11_connection.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <unistd.h>

namespace {

void (*lostHandler)() = nullptr;
pid_t watchingProcess = 0;
XErrorHandler previousErrorHandler = nullptr;
Display* watchedDisplay = nullptr;
Window watched = 0;
bool destroyedByOthers = false;

// Xlib ends the process itself when an I/O error handler returns, through
// exit(); so this one never returns, and no exit-list handler runs. The error
// box is drawn by a child process, which has this handler too: it ends
// quietly, leaving the word of the loss to the program itself.
int onConnectionLost(Display*) {
    if (lostHandler && getpid() == watchingProcess) {
        lostHandler();
    }
    std::_Exit(1);
}

int onError(Display* display, XErrorEvent* error) {
    if (watched != 0 && error->resourceid == watched) {
        destroyedByOthers = true;
    }
    if (destroyedByOthers) {
        return 0;
    }
    return previousErrorHandler ? previousErrorHandler(display, error) : 0;
}

bool onX11() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && SDL_strcmp(driver, "x11") == 0;
}

} // namespace

void watchX11Connection(void (*onLost)()) {
    if (!onX11()) {
        return;
    }
    lostHandler = onLost;
    watchingProcess = getpid();
    XSetIOErrorHandler(onConnectionLost);
    // SDL swaps handlers in for a moment around some calls and puts this one
    // back after them; it keeps its own, which comes after ours.
    previousErrorHandler = XSetErrorHandler(onError);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void watchX11Window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        watchedDisplay = info.info.x11.display;
        watched = info.info.x11.window;
    }
}

void forgetX11Window() {
    // The errors of the requests that still named a window destroyed by
    // others come in here, while this handler is in place: SDL puts Xlib's
    // own back before it closes the display, and that one would end the
    // process over them.
    if (watchedDisplay && destroyedByOthers) {
        XSync(watchedDisplay, False);
    }
    watchedDisplay = nullptr;
    watched = 0;
}

void noteX11Event(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11 || watched == 0) {
        return;
    }
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == watched) {
        destroyedByOthers = true;
    }
}

bool x11WindowDestroyedByOthers() {
    return destroyedByOthers;
}
