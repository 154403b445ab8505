// The window service in the browser. The one window is the page's canvas
// ("#canvas"); its messages come from the canvas's key, focus and blur events
// (<emscripten/html5.h>), and the error box is the page's error panel. The
// message loop keeps its desktop shape: waiting for a message gives control
// back to the page (Asyncify) until an event comes in.

#include "platform/window_web.h"
#include "platform/activation.h"
#include "platform/window.h"
#include "platform/window_classes.h"
#include "platform/window_error_text.h"
#include "platform/window_frame.h"
#include "platform/window_hooks.h"
#include "platform/window_keys.h"
#include "platform/window_queue.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

struct PlatformWindow {
    WindowProcedure procedure = nullptr;
    int clientWidth = 0;
    int clientHeight = 0;
    bool destroying = false;
    bool destroyed = false;
};

namespace {

const char* const canvasSelector = "#canvas";

MessageQueue queue;
IdleHook idleHook = nullptr;

// The one live window. A destroyed window's record is kept (handles to it stay
// safe to pass around); only its events go.
PlatformWindow* liveWindow = nullptr;

bool live(WindowHandle window) {
    return window && !window->destroyed;
}

// Sleeps until wakeMessageWait: the page runs its events meanwhile.
// clang-format off
EM_ASYNC_JS(void, waitForPageEvent, (), {
    await new Promise(function(resolve) { Module.verletWakeMessageWait = resolve; });
});

// Called from the event callbacks: the sleeper resumes once the page's event
// handler has returned.
EM_JS(void, wakeMessageWait, (), {
    var wake = Module.verletWakeMessageWait;
    if (wake) {
        Module.verletWakeMessageWait = null;
        wake();
    }
});

// The page's error panel, where the page has one.
EM_JS(void, showErrorPanel, (const char* text), {
    if (Module.showError) {
        Module.showError(UTF8ToString(text));
    }
});

EM_JS(void, setCanvasShown, (bool shown), {
    var canvas = document.querySelector("#canvas");
    if (canvas) {
        canvas.style.visibility = shown ? "visible" : "hidden";
    }
});

EM_JS(bool, canvasHasFocus, (), {
    return document.activeElement === document.querySelector("#canvas");
});

EM_JS(void, setCanvasCursor, (bool shown), {
    var canvas = document.querySelector("#canvas");
    if (canvas) {
        canvas.style.cursor = shown ? "" : "none";
    }
});
// clang-format on

void post(WindowHandle window, unsigned message, MessageParam wParam, MessageData lParam) {
    pushMessage(&queue, {window, message, wParam, lParam});
    wakeMessageWait();
}

bool isCommandKey(unsigned key) {
    return key == keyBackspace || key == keyEnter || key == keyEscape || key == keySpace;
}

// The browser's key codes are the virtual-key codes for every key the program
// knows. Every press becomes a message, auto-repeats too; lParam carries a
// repeat count of 1 and, for a repeat, the "was down before" bit.
EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
    if (!liveWindow) {
        return EM_FALSE;
    }
    const unsigned long code = event->keyCode;
    const unsigned key = code > 0 && code < keyUnmapped ? static_cast<unsigned>(code) : keyUnmapped;
    const unsigned message = event->altKey ? messageSysKeyDown : messageKeyDown;
    const MessageData lParam = 1 | (event->repeat ? (MessageData{1} << 30) : 0);
    post(liveWindow, message, key, lParam);
    // The program's keys are its own: Backspace must not leave the page, nor
    // Space scroll it.
    return isCommandKey(key) ? EM_TRUE : EM_FALSE;
}

EM_BOOL onFocus(int eventType, const EmscriptenFocusEvent*, void*) {
    if (liveWindow) {
        post(liveWindow, messageActivateApp, eventType == EMSCRIPTEN_EVENT_FOCUS ? 1 : 0, 0);
    }
    return EM_FALSE;
}

void listen(bool on) {
    emscripten_set_keydown_callback(canvasSelector, nullptr, EM_FALSE, on ? onKeyDown : nullptr);
    emscripten_set_focus_callback(canvasSelector, nullptr, EM_FALSE, on ? onFocus : nullptr);
    emscripten_set_blur_callback(canvasSelector, nullptr, EM_FALSE, on ? onFocus : nullptr);
}

} // namespace

const char* canvasOf(WindowHandle window) {
    return live(window) ? canvasSelector : nullptr;
}

void postMessage(WindowHandle window, unsigned message, MessageParam wParam, MessageData lParam) {
    post(window, message, wParam, lParam);
}

void setIdleHook(IdleHook hook) {
    idleHook = hook;
}

// The canvas takes the client size a desktop window of that style would
// have, and the page's title the window's.
// The page has no canvas to give the window.
const char* windowFailureReason() {
    return "no display";
}

// The page is the display: it cannot go away under the program.
void setDisplayLostHandler(DisplayLostHandler) {}

WindowHandle createWindow(std::uint32_t exStyle, const char* className, const char* title,
                          std::uint32_t style, int, int, int width, int height) {
    const WindowClass* windowClass = findWindowClass(className);
    if (!windowClass || liveWindow) {
        return nullptr;
    }
    const FrameInsets insets = frameInsets(createdStyle(style), false, exStyle);
    auto* window = new PlatformWindow;
    window->procedure = windowClass->procedure;
    window->clientWidth = std::max(1, width - insets.left - insets.right);
    window->clientHeight = std::max(1, height - insets.top - insets.bottom);
    if (emscripten_set_canvas_element_size(canvasSelector, window->clientWidth,
                                           window->clientHeight) != EMSCRIPTEN_RESULT_SUCCESS) {
        delete window;
        return nullptr;
    }
    emscripten_set_element_css_size(canvasSelector, window->clientWidth, window->clientHeight);
    emscripten_set_window_title(title ? title : "");
    liveWindow = window;
    listen(true);
    // Clicked while the page was loading: the focus came before the window,
    // which gets it as a new window given the focus would.
    if (canvasHasFocus()) {
        post(window, messageActivateApp, 1, 0);
    }
    return window;
}

// The page lays the canvas out; placing only shows it.
void placeWindow(WindowHandle window, int, int, int, int) {
    showWindow(window, 1);
}

// Show command 0 hides the window; every other one shows it.
void showWindow(WindowHandle window, int showCommand) {
    if (live(window)) {
        setCanvasShown(showCommand != 0);
    }
}

// Nothing to paint ahead of the first frame: every frame draws the whole picture.
void updateWindow(WindowHandle) {}

// A page does not take the keyboard on its own: the first click on the canvas
// gives it focus, which activates the program and lets the page start sound.
void setFocus(WindowHandle) {}

void destroyWindow(WindowHandle window) {
    if (!live(window) || window->destroying) {
        return;
    }
    window->destroying = true;
    setCanvasShown(false); // gone from the page before its tear-down runs
    listen(false);
    if (window->procedure) {
        window->procedure(window, messageDestroy, 0, 0);
    }
    forgetMessagesOf(&queue, window);
    window->destroyed = true;
    if (liveWindow == window) {
        liveWindow = nullptr;
    }
}

// Closing destroys; Alt+F4 closes, where the browser lets it through.
MessageResult defaultWindowProcedure(WindowHandle window, unsigned message, MessageParam wParam,
                                     MessageData lParam) {
    if (message == messageClose) {
        destroyWindow(window);
    } else if (message == messageSysKeyDown && wParam == keyF4 && live(window) &&
               window->procedure) {
        return window->procedure(window, messageClose, 0, lParam);
    }
    return 0;
}

int screenWidth() {
    int width = 0, height = 0;
    emscripten_get_screen_size(&width, &height);
    return width;
}

int screenHeight() {
    int width = 0, height = 0;
    emscripten_get_screen_size(&width, &height);
    return height;
}

void clientSize(WindowHandle window, int* width, int* height) {
    *width = live(window) ? window->clientWidth : 0;
    *height = live(window) ? window->clientHeight : 0;
}

bool peekMessage(Message* message) {
    if (frontMessage(queue, message)) {
        return true;
    }
    if (idleHook) {
        idleHook();
    }
    return frontMessage(queue, message);
}

int getMessage(Message* message) {
    while (!frontMessage(queue, message)) {
        waitForPageEvent();
    }
    return takeFrontMessage(&queue);
}

// Key presses carry all the program needs; there are no character messages.
void translateMessage(const Message*) {}

MessageResult dispatchMessage(const Message* message) {
    WindowHandle window = message->window;
    if (!live(window) || !window->procedure) {
        return 0;
    }
    if (message->message == messageActivateApp) {
        announceActivation(message->wParam != 0);
    }
    return window->procedure(window, message->message, message->wParam, message->lParam);
}

void waitMessage() {
    if (!messageWaiting(queue)) {
        waitForPageEvent();
    }
}

void postQuitMessage(int exitCode) {
    postQuit(&queue, exitCode);
}

// The page shows no pointer over the canvas while the program hides it.
void showCursor(bool show) {
    setCanvasCursor(show);
}

void showErrorBox(const char* text, const char* detail) {
    writeErrorText(text, detail);
    showErrorPanel(text);
}

// At once: no exit-list handlers run, as after a fatal error nothing may
// depend on them. The page hears of the exit code (Module.onExit).
void exitProcess(int exitCode) {
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
