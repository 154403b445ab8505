// The window service's backend over SDL2: one SDL window per created window,
// SDL's events fed to the window core, and SDL's simple message box.

#include "platform/window/sdl/window_sdl.h"
#include "platform/stop_signals.h"
#include "platform/window/icon/window_icon.h"
#include "platform/window/sdl/error_box_elsewhere.h"
#include "platform/window/sdl/sdl_gl_context.h"
#include "platform/window/sdl/sdl_keys.h"
#include "platform/window/sdl/video_driver_sdl.h"
#include "platform/window/sdl/wayland_connection.h"
#include "platform/window/sdl/x11_connection.h"
#include "platform/window/window.h"
#include "platform/window/window_core.h"
#include "platform/window/window_error_text.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

struct NativeWindow {
    WindowHandle window = nullptr; // the core's, for what this one feeds it
    SDL_Window* sdl = nullptr;
    Uint32 id = 0;
    bool shown = false;              // has been on the screen
    SDL_GLContext context = nullptr; // made for the first picture, not yet taken
    // The client size the program asked for, which it keeps seeing (the back
    // buffer has it) when a smaller screen makes the window smaller (fitted).
    int clientWidth = 0;
    int clientHeight = 0;
};

namespace {

struct Video {
    bool offscreenWanted = false;
    bool tried = false;
    bool ready = false;
    bool realDisplay = false; // a driver that puts windows on a screen
    bool cursorShown = true;
};
Video video;

const char* failureReason = "no display";

// Every window made, kept as long as the core keeps its handle; only the SDL
// window of a destroyed one goes.
std::vector<std::unique_ptr<NativeWindow>> windows;
// The one live window, whose events are fed to the core.
NativeWindow* liveWindow = nullptr;

bool isVirtualDriver(const char* driver) {
    return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

const char* orUnset(const char* value) {
    return value ? value : "(unset)";
}

// The display a driver talks to, by the variable that names it.
std::string displayOf(const char* driver) {
    if (driver && std::strcmp(driver, "x11") == 0) {
        return std::string("DISPLAY=") + orUnset(std::getenv("DISPLAY"));
    }
    if (driver && std::strcmp(driver, "wayland") == 0) {
        return std::string("WAYLAND_DISPLAY=") + orUnset(std::getenv("WAYLAND_DISPLAY"));
    }
    return std::string("DISPLAY=") + orUnset(std::getenv("DISPLAY")) +
           ", WAYLAND_DISPLAY=" + orUnset(std::getenv("WAYLAND_DISPLAY"));
}

// Why video did not start: the drivers tried, the displays and SDL's words,
// and why Wayland was not among them.
void noteVideoFailure(bool driversLeft) {
    const char* leftOut = waylandLeftOutReason();
    const std::string tried = videoDriversToTry();
    if (!driversLeft) {
        noteWindowFailureDetail("SDL_VIDEODRIVER=%s asks for Wayland alone, and %s",
                                orUnset(SDL_GetHint(SDL_HINT_VIDEODRIVER)), leftOut);
        return;
    }
    noteWindowFailureDetail("SDL started none of the video drivers %s (%s): %s%s%s", tried.c_str(),
                            displayOf(nullptr).c_str(), SDL_GetError(), *leftOut ? "; " : "",
                            leftOut);
}

bool startVideo() {
    if (video.tried) {
        return video.ready;
    }
    video.tried = true;
    if (video.offscreenWanted) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    }
    const bool driversLeft = chooseVideoDrivers();
    if (!driversLeft || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        noteVideoFailure(driversLeft);
        return false;
    }
    std::atexit(SDL_Quit);
    watchX11Connection(feedDisplayLost);
    video.ready = true;
    video.realDisplay = !isVirtualDriver(SDL_GetCurrentVideoDriver());
    SDL_ShowCursor(video.cursorShown ? SDL_ENABLE : SDL_DISABLE);
    return true;
}

// On Wayland a broken connection, and a compositor shutting down, come as
// close requests: they are the display's loss, not the user's wish.
void feedCloseOrLoss(NativeWindow* window) {
    if (waylandConnectionLost(window->sdl)) {
        feedDisplayLost();
    }
    feedCloseRequest(window->window);
}

bool belongsToLiveWindow(Uint32 windowId) {
    return liveWindow && (windowId == 0 || windowId == liveWindow->id);
}

void translateWindowEvent(const SDL_WindowEvent& event) {
    if (!belongsToLiveWindow(event.windowID)) {
        return;
    }
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        feedFocus(liveWindow->window, true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        feedFocus(liveWindow->window, false);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        feedCloseOrLoss(liveWindow);
        break;
    default:
        break;
    }
}

// Every press is fed, auto-repeats too.
void translateKey(const SDL_KeyboardEvent& event) {
    if (belongsToLiveWindow(event.windowID)) {
        feedKeyDown(liveWindow->window, virtualKeyOf(event.keysym.sym), event.repeat != 0,
                    (event.keysym.mod & KMOD_ALT) != 0);
    }
}

// A stop request closes the window once, whenever it came: also before the
// window or SDL's events existed, when no quit event could carry it.
bool stopFed = false;

// True when it fed the close now.
bool feedStopRequest() {
    if (stopFed || !liveWindow || stopSignalReceived() == 0) {
        return false;
    }
    stopFed = true;
    feedCloseOrLoss(liveWindow);
    return true;
}

void translateEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: // the last window's close button, or a stop request's wake-up
        if (stopSignalReceived() != 0) {
            feedStopRequest();
        } else if (liveWindow) {
            feedCloseOrLoss(liveWindow);
        }
        break;
    case SDL_WINDOWEVENT:
        translateWindowEvent(event.window);
        break;
    case SDL_KEYDOWN:
        translateKey(event.key);
        break;
    case SDL_SYSWMEVENT:
        noteX11Event(event);
        break;
    default:
        break;
    }
}

void setIcon(SDL_Window* window, const WindowIcon* icon) {
    const IconPicture* picture = largestIconPicture(icon);
    if (!picture) {
        return;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<unsigned char*>(picture->rgba), picture->size, picture->size, 32,
        picture->size * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface) {
        SDL_SetWindowIcon(window, surface);
        SDL_FreeSurface(surface);
    }
}

// A window shows black until its first frame, as one with a black class
// background would. Wayland needs it: a compositor neither maps nor focuses a
// surface that has never presented a picture, and the program draws its first
// frame only once it has been activated. The context it is drawn with is kept
// for the graphics layer, which would otherwise make the same one again.
void presentBlack(NativeWindow* window) {
    SDL_GLContext context = createGLContext(window->sdl);
    if (!context) {
        return; // the graphics layer reports what GL cannot do
    }
    using ClearColor = void(APIENTRY*)(GLfloat, GLfloat, GLfloat, GLfloat);
    using Clear = void(APIENTRY*)(GLbitfield);
    auto clearColor = reinterpret_cast<ClearColor>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<Clear>(SDL_GL_GetProcAddress("glClear"));
    if (clearColor && clear) {
        SDL_GL_SetSwapInterval(0); // nothing to wait for before the first picture
        clearColor(0.0f, 0.0f, 0.0f, 1.0f);
        clear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window->sdl);
    }
    window->context = context;
}

void showOnScreen(NativeWindow* window) {
    SDL_ShowWindow(window->sdl);
    if (!window->shown) {
        window->shown = true;
        presentBlack(window);
    }
}

// SDL ended up on a driver that shows nothing: asked for, or the fall-back
// after every real one failed (the X11 one starts exactly when it can open
// DISPLAY).
void noteVirtualDriver() {
    const char* driver = orUnset(SDL_GetCurrentVideoDriver());
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked && SDL_strcasecmp(asked, driver) == 0) {
        noteWindowFailureDetail("SDL_VIDEODRIVER=%s puts no window on a screen", asked);
        return;
    }
    const char* display = std::getenv("DISPLAY");
    const std::string x11 = display && *display
                                ? std::string("x11 could not open DISPLAY=") + display
                                : std::string("DISPLAY is not set");
    const char* leftOut = waylandLeftOutReason();
    const std::string wayland =
        *leftOut ? leftOut
        : std::getenv("WAYLAND_DISPLAY")
            ? std::string("wayland did not start on ") + displayOf("wayland")
            : std::string("WAYLAND_DISPLAY is not set");
    noteWindowFailureDetail("%s; %s; SDL fell back to its \"%s\" driver, which shows no window",
                            x11.c_str(), wayland.c_str(), driver);
}

// A display that takes a plain window but not one for OpenGL has no visual
// that OpenGL can draw on (an X server of 8-bit colour, for one); one where
// not even the OpenGL library loads lacks the library. sdlError is what SDL
// said of the window it did not make.
const char* describeFailedWindow(const std::string& sdlError) {
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string where =
        std::string("SDL's ") + orUnset(driver) + " driver on " + displayOf(driver);
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        // SDL says "Failed loading <library>: <the loader's reason>" (GLX) or
        // "Could not load ..." (EGL) when the library itself is missing;
        // anything else is the display's lack.
        const std::string error = SDL_GetError();
        noteWindowFailureDetail("%s: %s", where.c_str(), error.c_str());
        const bool missing =
            error.rfind("Failed loading", 0) == 0 || error.rfind("Could not load", 0) == 0;
        return missing ? "no OpenGL library could be loaded"
                       : "the display offers no OpenGL visual";
    }
    SDL_GL_UnloadLibrary();
    noteWindowFailureDetail("%s: %s", where.c_str(), sdlError.c_str());
    SDL_Window* plain = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
    if (!plain) {
        return "the window system refused the window";
    }
    SDL_DestroyWindow(plain);
    return "the display offers no OpenGL visual";
}

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

bool canShowBox() {
    if (video.offscreenWanted) {
        return false;
    }
    if (!video.ready) {
        // Without video SDL still tries the desktop's box, where a display
        // is named at all (else its box programs would only complain).
        return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
    }
    return video.realDisplay;
}

} // namespace

SDL_Window* sdlWindowOf(WindowHandle window) {
    NativeWindow* native = nativeWindowOf(window);
    return native ? native->sdl : nullptr;
}

SDL_GLContext takeGLContext(WindowHandle window) {
    NativeWindow* native = nativeWindowOf(window);
    if (!native || !native->sdl || !native->context) {
        return nullptr;
    }
    SDL_GLContext context = native->context;
    native->context = nullptr;
    SDL_GL_MakeCurrent(native->sdl, context);
    return context;
}

void useOffscreenVideo() {
    video.offscreenWanted = true;
}

namespace {

// A display that could not be reached for want of file descriptors is not a
// missing display: that is said instead, with the limit.
void noteDescriptorShortage() {
    constexpr int wanted = 8; // a connection, its extensions' and the OpenGL driver's
    int probes[wanted];
    int opened = 0;
    while (opened < wanted && (probes[opened] = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0) {
        ++opened;
    }
    const bool exhausted = opened < wanted && errno == EMFILE;
    for (int i = 0; i < opened; ++i) {
        close(probes[i]);
    }
    if (exhausted) {
        static char reason[128];
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        std::snprintf(reason, sizeof reason,
                      "too few file descriptors: %llu allowed (ulimit -n), %d left",
                      static_cast<unsigned long long>(limit.rlim_cur), opened);
        failureReason = reason;
    }
}

} // namespace

// Only a real display gets a window, unless the offscreen driver was asked for.
NativeWindow* nativeCreateWindow(WindowHandle window, const NativeWindowSpec& spec) {
    failureReason = "no display";
    clearWindowFailureDetail();
    if (!startVideo()) {
        noteDescriptorShortage();
        return nullptr;
    }
    if (!video.realDisplay && !video.offscreenWanted) {
        noteVirtualDriver();
        noteDescriptorShortage();
        return nullptr;
    }
    const WindowRect& client = spec.placement.client;
    SDL_Window* sdl =
        SDL_CreateWindow(spec.title, client.left, client.top, client.right - client.left,
                         client.bottom - client.top, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!sdl) {
        failureReason = describeFailedWindow(SDL_GetError());
        noteDescriptorShortage();
        return nullptr;
    }
    setIcon(sdl, spec.icon);
    auto native = std::make_unique<NativeWindow>();
    native->window = window;
    native->sdl = sdl;
    native->id = SDL_GetWindowID(sdl);
    windows.push_back(std::move(native));
    liveWindow = windows.back().get();
    watchX11Window(sdl);
    return liveWindow;
}

const char* windowFailureReason() {
    return failureReason;
}

namespace {

// The part of the window's display that windows may take (without panels).
SDL_Rect workArea(SDL_Window* window) {
    SDL_Rect area{0, 0, 0, 0};
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
    if (SDL_GetDisplayUsableBounds(display, &area) != 0) {
        SDL_GetDisplayBounds(display, &area);
    }
    return area;
}

// A window that does not lie within the work area is moved into it, caption
// first, and made smaller, its shape kept, where it is larger; the frame is
// then presented scaled down into it. One that lies within stays as it is.
WindowRect fittedClient(SDL_Window* window, const WindowPlacement& placement) {
    const SDL_Rect area = workArea(window);
    const WindowRect& outer = placement.outer;
    const WindowRect& client = placement.client;
    if (area.w <= 0 || area.h <= 0 ||
        (outer.left >= area.x && outer.top >= area.y && outer.right <= area.x + area.w &&
         outer.bottom <= area.y + area.h)) {
        return client;
    }
    const int frameLeft = client.left - outer.left, frameTop = client.top - outer.top;
    const int frameWidth = (outer.right - outer.left) - (client.right - client.left);
    const int frameHeight = (outer.bottom - outer.top) - (client.bottom - client.top);
    const int width = client.right - client.left, height = client.bottom - client.top;
    const double scale =
        std::min({1.0, double(area.w - frameWidth) / width, double(area.h - frameHeight) / height});
    const int fittedWidth = std::max(1, int(width * scale));
    const int fittedHeight = std::max(1, int(height * scale));
    const int outerWidth = fittedWidth + frameWidth, outerHeight = fittedHeight + frameHeight;
    const int left = area.x + std::max(0, (area.w - outerWidth) / 2);
    const int top = area.y + std::max(0, (area.h - outerHeight) / 2);
    return {left + frameLeft, top + frameTop, left + frameLeft + fittedWidth,
            top + frameTop + fittedHeight};
}

} // namespace

void nativePlaceWindow(NativeWindow* native, const WindowPlacement& placement) {
    native->clientWidth = placement.client.right - placement.client.left;
    native->clientHeight = placement.client.bottom - placement.client.top;
    const WindowRect client = fittedClient(native->sdl, placement);
    SDL_SetWindowSize(native->sdl, client.right - client.left, client.bottom - client.top);
    SDL_SetWindowPosition(native->sdl, client.left, client.top);
    showOnScreen(native);
}

void nativeShowWindow(NativeWindow* native, bool shown) {
    if (shown) {
        showOnScreen(native);
    } else {
        SDL_HideWindow(native->sdl);
    }
}

void nativeSetFocus(NativeWindow* native) {
    SDL_RaiseWindow(native->sdl);
    SDL_SetWindowInputFocus(native->sdl);
}

// Gone from the screen before its tear-down runs (unless it is gone already).
void nativeCloseWindow(NativeWindow* native) {
    if (!x11WindowDestroyedByOthers()) {
        SDL_HideWindow(native->sdl);
    }
}

void nativeDestroyWindow(NativeWindow* native) {
    if (native->context) {
        SDL_GL_DeleteContext(native->context);
        native->context = nullptr;
    }
    SDL_DestroyWindow(native->sdl);
    forgetX11Window();
    native->sdl = nullptr;
    if (liveWindow == native) {
        liveWindow = nullptr;
    }
}

// The size the program asked for, also where the screen made the window
// smaller: the program draws at that size, and the present scales it down.
void nativeClientSize(NativeWindow* native, int* width, int* height) {
    if (native->clientWidth > 0 && native->clientHeight > 0) {
        *width = native->clientWidth;
        *height = native->clientHeight;
        return;
    }
    SDL_GetWindowSize(native->sdl, width, height);
}

void nativePumpEvents() {
    if (!video.ready) {
        return;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        translateEvent(event);
    }
    feedStopRequest();
    if (liveWindow && x11WindowDestroyedByOthers()) {
        feedDestroyedByOthers(liveWindow->window);
    }
}

// Blocks in SDL until at least one event came in, which uses no processor time.
void nativeWaitEvents() {
    if (!video.ready) {
        runIdleHook();
        return;
    }
    if (feedStopRequest()) {
        return; // the close waits
    }
    SDL_Event event;
    if (SDL_WaitEvent(&event)) {
        translateEvent(event);
    }
    nativePumpEvents();
}

void nativeQuitPosted(int) {}

int screenWidth() {
    SDL_Rect bounds{};
    return startVideo() && SDL_GetDisplayBounds(0, &bounds) == 0 ? bounds.w : 0;
}

int screenHeight() {
    SDL_Rect bounds{};
    return startVideo() && SDL_GetDisplayBounds(0, &bounds) == 0 ? bounds.h : 0;
}

// Remembered before video starts (the program hides the cursor first thing).
void showCursor(bool show) {
    video.cursorShown = show;
    if (video.ready) {
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    }
}

void showErrorBox(const char* text, const char* detail) {
    writeErrorText(text, detail);
    if (canShowBox()) {
        const std::string box = errorBoxText(text, detail);
        // On X11 SDL's own box works wherever the display does. After a
        // failed X11 box (one a stop signal closed, say) SDL 2.26 goes on to
        // its Wayland box, zenity found through PATH, which would leave a
        // second box behind: PATH names no folder for the call on X11 (an
        // empty PATH would mean the working folder). On Wayland the box
        // needs zenity, and without it the text goes another way.
        const char* driver = video.ready ? SDL_GetCurrentVideoDriver() : nullptr;
        const bool x11 = driver && std::strcmp(driver, "x11") == 0;
        const char* path = std::getenv("PATH");
        const std::string savedPath = path ? path : "";
        if (x11) {
            setenv("PATH", "/nonexistent", 1);
        }
        const int result =
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", box.c_str(), nullptr);
        if (x11) {
            if (path) {
                setenv("PATH", savedPath.c_str(), 1);
            } else {
                unsetenv("PATH");
            }
        }
        if (result != 0 && isSet("WAYLAND_DISPLAY")) {
            showErrorTextElsewhere(box.c_str(), SDL_GetError());
        }
    }
}

// At once: no exit-list handlers run, as after a fatal error nothing may
// depend on them.
void exitProcess(int exitCode) {
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
