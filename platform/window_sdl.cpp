// The window service over SDL2: one SDL window per created window, SDL's
// events turned into this layer's messages, and SDL's simple message box.

#include "platform/window_sdl.h"
#include "platform/activation.h"
#include "platform/gl_context_sdl.h"
#include "platform/icon/window_icon.h"
#include "platform/video_driver_sdl.h"
#include "platform/window.h"
#include "platform/window_classes.h"
#include "platform/window_error_text.h"
#include "platform/window_frame.h"
#include "platform/window_hooks.h"
#include "platform/window_keys.h"
#include "platform/window_queue.h"
#include "platform/window_x11.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

struct PlatformWindow {
    SDL_Window* sdl = nullptr;
    Uint32 id = 0;
    WindowProcedure procedure = nullptr;
    FrameInsets insets{}; // of the style the window was created with
    bool destroying = false;
    bool shown = false;              // has been on the screen
    SDL_GLContext context = nullptr; // made for the first picture, not yet taken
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

MessageQueue queue;
IdleHook idleHook = nullptr;
DisplayLostHandler displayLostHandler = nullptr;
const char* failureReason = "no display";

// The one live window. A destroyed window's record is kept (handles to it stay
// safe to pass around); only its SDL window goes.
PlatformWindow* liveWindow = nullptr;

bool isVirtualDriver(const char* driver) {
    return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

void onDisplayLost() {
    if (displayLostHandler) {
        displayLostHandler();
    }
}

bool startVideo() {
    if (video.tried) {
        return video.ready;
    }
    video.tried = true;
    if (video.offscreenWanted) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    }
    if (!chooseVideoDrivers() || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return false;
    }
    std::atexit(SDL_Quit);
    watchX11Connection(onDisplayLost);
    video.ready = true;
    video.realDisplay = !isVirtualDriver(SDL_GetCurrentVideoDriver());
    SDL_ShowCursor(video.cursorShown ? SDL_ENABLE : SDL_DISABLE);
    return true;
}

void post(WindowHandle window, unsigned message, MessageParam wParam, MessageData lParam) {
    pushMessage(&queue, {window, message, wParam, lParam});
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
        post(liveWindow, messageActivateApp, 1, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        post(liveWindow, messageActivateApp, 0, 0);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        post(liveWindow, messageClose, 0, 0);
        break;
    default:
        break;
    }
}

// Every press becomes a message, auto-repeats too; lParam carries a repeat
// count of 1 and, for a repeat, the "was down before" bit.
void translateKey(const SDL_KeyboardEvent& event) {
    if (!belongsToLiveWindow(event.windowID)) {
        return;
    }
    const unsigned message = (event.keysym.mod & KMOD_ALT) ? messageSysKeyDown : messageKeyDown;
    const MessageData lParam = 1 | (event.repeat ? (MessageData{1} << 30) : 0);
    post(liveWindow, message, virtualKeyOf(event.keysym.sym), lParam);
}

void translateEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: // the last window's close button, or an interrupt from the terminal
        if (liveWindow) {
            post(liveWindow, messageClose, 0, 0);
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

void pumpEvents() {
    if (!video.ready) {
        return;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        translateEvent(event);
    }
    // Another client destroyed the window: the program learns of it the way
    // it learns of its own destruction.
    if (liveWindow && x11WindowDestroyedByOthers()) {
        destroyWindow(liveWindow);
    }
}

// Blocks in SDL until at least one event came in, which uses no processor time.
void waitForEvent() {
    if (!video.ready) {
        if (idleHook) {
            idleHook();
        }
        return;
    }
    SDL_Event event;
    if (SDL_WaitEvent(&event)) {
        translateEvent(event);
    }
    pumpEvents();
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
void presentBlack(PlatformWindow* window) {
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

void showOnScreen(PlatformWindow* window) {
    SDL_ShowWindow(window->sdl);
    if (!window->shown) {
        window->shown = true;
        presentBlack(window);
    }
}

// A display that takes a plain window but not one for OpenGL has no visual
// that OpenGL can draw on (an X server of 8-bit colour, for one).
const char* describeFailedWindow() {
    SDL_Window* plain = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
    if (!plain) {
        return "the window system refused the window";
    }
    SDL_DestroyWindow(plain);
    return "the display offers no OpenGL visual";
}

bool canShowBox() {
    if (video.offscreenWanted) {
        return false;
    }
    return !video.ready || video.realDisplay; // without video SDL still tries the desktop's box
}

} // namespace

SDL_Window* sdlWindowOf(WindowHandle window) {
    return window ? window->sdl : nullptr;
}

SDL_GLContext takeGLContext(WindowHandle window) {
    if (!window || !window->sdl || !window->context) {
        return nullptr;
    }
    SDL_GLContext context = window->context;
    window->context = nullptr;
    SDL_GL_MakeCurrent(window->sdl, context);
    return context;
}

void useOffscreenVideo() {
    video.offscreenWanted = true;
}

void postMessage(WindowHandle window, unsigned message, MessageParam wParam, MessageData lParam) {
    post(window, message, wParam, lParam);
}

void setIdleHook(IdleHook hook) {
    idleHook = hook;
}

// Only a real display gets a window, unless the offscreen driver was asked for.
WindowHandle createWindow(std::uint32_t exStyle, const char* className, const char* title,
                          std::uint32_t style, int x, int y, int width, int height) {
    const WindowClass* windowClass = findWindowClass(className);
    failureReason = "no display";
    if (!windowClass || !startVideo() || (!video.realDisplay && !video.offscreenWanted)) {
        return nullptr;
    }
    const FrameInsets insets = frameInsets(createdStyle(style), false, exStyle);
    const int clientWidth = SDL_max(1, width - insets.left - insets.right);
    const int clientHeight = SDL_max(1, height - insets.top - insets.bottom);
    SDL_Window* sdl =
        SDL_CreateWindow(title ? title : "", x + insets.left, y + insets.top, clientWidth,
                         clientHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!sdl) {
        failureReason = describeFailedWindow();
        return nullptr;
    }
    setIcon(sdl, windowClass->icon);
    auto* window = new PlatformWindow;
    window->sdl = sdl;
    window->id = SDL_GetWindowID(sdl);
    window->procedure = windowClass->procedure;
    window->insets = insets;
    liveWindow = window;
    watchX11Window(sdl);
    return window;
}

const char* windowFailureReason() {
    return failureReason;
}

void placeWindow(WindowHandle window, int x, int y, int width, int height) {
    if (!window || !window->sdl) {
        return;
    }
    const FrameInsets& insets = window->insets;
    SDL_SetWindowSize(window->sdl, SDL_max(1, width - insets.left - insets.right),
                      SDL_max(1, height - insets.top - insets.bottom));
    SDL_SetWindowPosition(window->sdl, x + insets.left, y + insets.top);
    showOnScreen(window);
}

// Show command 0 hides the window; every other one shows it.
void showWindow(WindowHandle window, int showCommand) {
    if (!window || !window->sdl) {
        return;
    }
    if (showCommand == 0) {
        SDL_HideWindow(window->sdl);
    } else {
        showOnScreen(window);
    }
}

// Nothing to paint ahead of the first frame: every frame draws the whole picture.
void updateWindow(WindowHandle) {}

void setFocus(WindowHandle window) {
    if (!window || !window->sdl) {
        return;
    }
    SDL_RaiseWindow(window->sdl);
    SDL_SetWindowInputFocus(window->sdl);
}

void destroyWindow(WindowHandle window) {
    if (!window || window->destroying) {
        return;
    }
    window->destroying = true;
    if (!x11WindowDestroyedByOthers()) {
        SDL_HideWindow(window->sdl); // gone from the screen before its tear-down runs
    }
    if (window->procedure) {
        window->procedure(window, messageDestroy, 0, 0);
    }
    forgetMessagesOf(&queue, window);
    if (window->context) {
        SDL_GL_DeleteContext(window->context);
        window->context = nullptr;
    }
    SDL_DestroyWindow(window->sdl);
    forgetX11Window();
    window->sdl = nullptr;
    if (liveWindow == window) {
        liveWindow = nullptr;
    }
}

// Closing destroys; Alt+F4 closes, where no window manager does it first.
MessageResult defaultWindowProcedure(WindowHandle window, unsigned message, MessageParam wParam,
                                     MessageData lParam) {
    if (message == messageClose) {
        destroyWindow(window);
    } else if (message == messageSysKeyDown && wParam == keyF4 && window && window->procedure) {
        return window->procedure(window, messageClose, 0, lParam);
    }
    return 0;
}

int screenWidth() {
    SDL_Rect bounds{};
    return startVideo() && SDL_GetDisplayBounds(0, &bounds) == 0 ? bounds.w : 0;
}

int screenHeight() {
    SDL_Rect bounds{};
    return startVideo() && SDL_GetDisplayBounds(0, &bounds) == 0 ? bounds.h : 0;
}

void clientSize(WindowHandle window, int* width, int* height) {
    *width = 0;
    *height = 0;
    if (window && window->sdl) {
        SDL_GetWindowSize(window->sdl, width, height);
    }
}

bool peekMessage(Message* message) {
    pumpEvents();
    if (frontMessage(queue, message)) {
        return true;
    }
    if (idleHook) {
        idleHook();
    }
    return frontMessage(queue, message);
}

int getMessage(Message* message) {
    pumpEvents();
    while (!frontMessage(queue, message)) {
        waitForEvent();
    }
    return takeFrontMessage(&queue);
}

// Key presses carry all the program needs; there are no character messages.
void translateMessage(const Message*) {}

MessageResult dispatchMessage(const Message* message) {
    WindowHandle window = message->window;
    if (!window || !window->sdl || !window->procedure) {
        return 0;
    }
    if (message->message == messageActivateApp) {
        announceActivation(message->wParam != 0);
    }
    return window->procedure(window, message->message, message->wParam, message->lParam);
}

void waitMessage() {
    pumpEvents();
    if (!messageWaiting(queue)) {
        waitForEvent();
    }
}

void postQuitMessage(int exitCode) {
    postQuit(&queue, exitCode);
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
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", text, nullptr);
    }
}

void setDisplayLostHandler(DisplayLostHandler handler) {
    displayLostHandler = handler;
}

// At once: no exit-list handlers run, as after a fatal error nothing may
// depend on them.
void exitProcess(int exitCode) {
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
