// The window service's own behaviour, the same on every window system: the
// queue and its loop calls, dispatch, close and destroy, Alt+F4, key repeats
// and activation. See window_core.h for what the backends add.

#include "platform/window/window_core.h"
#include "platform/window/activation.h"
#include "platform/window/window.h"
#include "platform/window/window_classes.h"
#include "platform/window/window_frame.h"
#include "platform/window/window_hooks.h"
#include "platform/window/window_queue.h"

#include <algorithm>
#include <memory>
#include <vector>

// A window goes through three states: open, being destroyed (still live, so its procedure can work
// with it during messageDestroy) and destroyed, when only the record remains. Neither flag is ever
// set back to false.
struct PlatformWindow {
    WindowProcedure procedure = nullptr;
    NativeWindow* native = nullptr;
    FrameInsets insets{}; // of the style the window was created with
    bool destroying = false;
    bool destroyed = false;
};

namespace {

struct Core {
    MessageQueue queue;
    IdleHook idleHook = nullptr;
    DisplayLostHandler displayLostHandler = nullptr;
    // Every window ever made: a destroyed window's record stays, so that a
    // handle to it is still safe to pass around.
    std::vector<std::unique_ptr<PlatformWindow>> windows;
};
Core core;

void post(WindowHandle window, unsigned message, MessageParam wParam, MessageData lParam) {
    pushMessage(&core.queue, {window, message, wParam, lParam});
}

// The client area inside an outer rectangle, never smaller than 1 × 1.
WindowRect clientRect(const FrameInsets& insets, const WindowRect& outer) {
    const int left = outer.left + insets.left;
    const int top = outer.top + insets.top;
    // An overlapped window has insets 8, 31, 8, 8, so an outer size of 816 × 639 leaves 800 × 600.
    // An outer size smaller than the insets would give a negative result, hence the floor of 1.
    const int width = std::max(1, outer.right - outer.left - insets.left - insets.right);
    const int height = std::max(1, outer.bottom - outer.top - insets.top - insets.bottom);
    return {left, top, left + width, top + height};
}

WindowPlacement placementOf(const FrameInsets& insets, int x, int y, int width, int height) {
    const WindowRect outer{x, y, x + width, y + height};
    return {outer, clientRect(insets, outer)};
}

} // namespace

// --- What the backends call ---

void feedKeyDown(WindowHandle window, unsigned virtualKey, bool repeat, bool altHeld) {
    if (windowLive(window)) {
        // The 1 is the repeat count: a first press carries 1, an auto-repeat 0x40000001.
        const MessageData lParam = 1 | (repeat ? keyRepeatBit : 0);
        post(window, altHeld ? messageSysKeyDown : messageKeyDown, virtualKey, lParam);
    }
}

void feedCloseRequest(WindowHandle window) {
    if (windowLive(window)) {
        post(window, messageClose, 0, 0);
    }
}

void feedFocus(WindowHandle window, bool gained) {
    if (windowLive(window)) {
        // Queued, not delivered here: the procedure and the activation announcement both wait for
        // dispatchMessage.
        post(window, messageActivateApp, gained ? 1 : 0, 0);
    }
}

void feedDestroyedByOthers(WindowHandle window) {
    // Skips the queue and takes the ordinary route, so the backend's close and destroy functions
    // are still called for a native window that is already gone.
    destroyWindow(window);
}

void feedDisplayLost() {
    if (core.displayLostHandler) {
        core.displayLostHandler();
    }
    exitProcess(1);
}

NativeWindow* nativeWindowOf(WindowHandle window) {
    return window ? window->native : nullptr;
}

bool windowLive(WindowHandle window) {
    return window && !window->destroyed;
}

bool windowMessageWaiting() {
    return messageWaiting(core.queue);
}

bool runIdleHook() {
    if (!core.idleHook) {
        return false;
    }
    core.idleHook();
    return true;
}

void resetWindowCore() {
    // Frees the window records too, so a handle from before the reset must not reach even
    // windowLive, which reads the record.
    core = Core{};
    forgetWindowClasses();
}

// --- window_hooks.h ---

void postMessage(WindowHandle window, unsigned message, MessageParam wParam, MessageData lParam) {
    post(window, message, wParam, lParam);
}

void setIdleHook(IdleHook hook) {
    core.idleHook = hook;
}

// --- window.h ---

WindowHandle createWindow(std::uint32_t exStyle, const char* className, const char* title,
                          std::uint32_t style, int x, int y, int width, int height) {
    const WindowClass* windowClass = findWindowClass(className);
    if (!windowClass) {
        return nullptr;
    }
    auto window = std::make_unique<PlatformWindow>();
    window->procedure = windowClass->procedure;
    // The insets count the caption that a non-popup window gets, while the spec passes on the
    // style as asked. placeWindow uses these same insets later.
    window->insets = frameInsets(createdStyle(style), false, exStyle);
    const NativeWindowSpec spec{windowClass->name,
                                title ? title : "",
                                windowClass->icon,
                                placementOf(window->insets, x, y, width, height),
                                style,
                                exStyle};
    // The backend gets the handle before core.windows owns the record; the move below hands over
    // ownership without changing the address. On failure the record is freed on return, so the
    // backend must not keep the handle.
    window->native = nativeCreateWindow(window.get(), spec);
    if (!window->native) {
        return nullptr;
    }
    core.windows.push_back(std::move(window));
    return core.windows.back().get();
}

void placeWindow(WindowHandle window, int x, int y, int width, int height) {
    if (windowLive(window)) {
        nativePlaceWindow(window->native, placementOf(window->insets, x, y, width, height));
    }
}

// Show command 0 hides the window; every other one shows it.
void showWindow(WindowHandle window, int showCommand) {
    if (windowLive(window)) {
        nativeShowWindow(window->native, showCommand != 0);
    }
}

// Nothing to paint ahead of the first frame: every frame draws the whole picture.
void updateWindow(WindowHandle) {}

void setFocus(WindowHandle window) {
    if (windowLive(window)) {
        nativeSetFocus(window->native);
    }
}

void destroyWindow(WindowHandle window) {
    // The destroying check matters when the procedure calls destroyWindow from within
    // messageDestroy: the window is still live then, and would otherwise be torn down twice.
    if (!windowLive(window) || window->destroying) {
        return;
    }
    window->destroying = true;
    nativeCloseWindow(window->native);
    if (window->procedure) {
        window->procedure(window, messageDestroy, 0, 0);
    }
    // Comes after the procedure, so that messages it posted to this window during messageDestroy
    // are dropped too.
    forgetMessagesOf(&core.queue, window);
    // Set before the native window goes, so that events fed during nativeDestroyWindow find no
    // live window and post nothing.
    window->destroyed = true;
    nativeDestroyWindow(window->native);
}

// Closing destroys; Alt+F4 closes, where the window system lets it through.
MessageResult defaultWindowProcedure(WindowHandle window, unsigned message, MessageParam wParam,
                                     MessageData lParam) {
    if (message == messageClose) {
        destroyWindow(window);
    } else if (message == messageSysKeyDown && wParam == keyF4 && windowLive(window) &&
               window->procedure) {
        // Goes through the procedure and not straight to destroyWindow, so the program can handle
        // messageClose in its own way.
        return window->procedure(window, messageClose, 0, lParam);
    }
    return 0;
}

void clientSize(WindowHandle window, int* width, int* height) {
    *width = 0;
    *height = 0;
    if (windowLive(window)) {
        nativeClientSize(window->native, width, height);
    }
}

bool peekMessage(Message* message) {
    nativePumpEvents();
    if (frontMessage(core.queue, message)) {
        return true;
    }
    runIdleHook();
    // Looks again for what the hook posted; if there is still nothing, the answer is false rather
    // than another round.
    return frontMessage(core.queue, message);
}

int getMessage(Message* message) {
    nativePumpEvents();
    // An event can arrive without leaving a message, such as a key for a destroyed window, so the
    // queue is checked again after each wait.
    while (!frontMessage(core.queue, message)) {
        nativeWaitEvents();
    }
    return takeFrontMessage(&core.queue);
}

// Key presses carry all the program needs; there are no character messages.
void translateMessage(const Message*) {}

MessageResult dispatchMessage(const Message* message) {
    WindowHandle window = message->window;
    if (!windowLive(window) || !window->procedure) {
        return 0;
    }
    if (message->message == messageActivateApp) {
        announceActivation(message->wParam != 0);
    }
    return window->procedure(window, message->message, message->wParam, message->lParam);
}

void waitMessage() {
    nativePumpEvents();
    // Pumping may already have queued a message; waiting regardless could block while it sits
    // there unread.
    if (!windowMessageWaiting()) {
        nativeWaitEvents();
    }
}

void postQuitMessage(int exitCode) {
    nativeQuitPosted(exitCode);
    postQuit(&core.queue, exitCode);
}

void setDisplayLostHandler(DisplayLostHandler handler) {
    core.displayLostHandler = handler;
}
