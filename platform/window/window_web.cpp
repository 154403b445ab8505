// The window service's backend in the browser. The one window is the page's
// canvas ("#canvas"); the canvas's key, focus and blur events
// (<emscripten/html5.h>) are fed to the window core, and the error box is the
// page's error panel. The message loop keeps its desktop shape: waiting for a
// message gives control back to the page (Asyncify) until an event comes in.

#include "platform/window/window_web.h"
#include "platform/window/window.h"
#include "platform/window/window_core.h"
#include "platform/window/window_error_text.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstdlib>

struct NativeWindow {
    WindowHandle window = nullptr; // the core's, for what this one feeds it
    int clientWidth = 0;
    int clientHeight = 0;
};

namespace {

const char* const canvasSelector = "#canvas";

// The one live window. A destroyed window's record is kept (handles to it stay
// safe to pass around); only its events go.
NativeWindow* liveWindow = nullptr;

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

// The page's error panel, where the page has one: the box's text and the
// line that says what to fix.
EM_JS(void, showErrorPanel, (const char* text, const char* detail), {
    if (Module.showError) {
        Module.showError(UTF8ToString(text), detail ? UTF8ToString(detail) : "");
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

bool isCommandKey(unsigned key) {
    return key == keyBackspace || key == keyEnter || key == keyEscape || key == keySpace;
}

// The browser's key codes are the virtual-key codes for every key the program
// knows. Every press is fed, auto-repeats too.
EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
    if (!liveWindow) {
        return EM_FALSE;
    }
    const unsigned long code = event->keyCode;
    const unsigned key = code > 0 && code < keyUnmapped ? static_cast<unsigned>(code) : keyUnmapped;
    feedKeyDown(liveWindow->window, key, event->repeat != 0, event->altKey != 0);
    wakeMessageWait();
    // The program's keys are its own: Backspace must not leave the page, nor
    // Space scroll it.
    return isCommandKey(key) ? EM_TRUE : EM_FALSE;
}

EM_BOOL onFocus(int eventType, const EmscriptenFocusEvent*, void*) {
    if (liveWindow) {
        feedFocus(liveWindow->window, eventType == EMSCRIPTEN_EVENT_FOCUS);
        wakeMessageWait();
    }
    return EM_FALSE;
}

void listen(bool on) {
    emscripten_set_keydown_callback(canvasSelector, nullptr, EM_FALSE, on ? onKeyDown : nullptr);
    emscripten_set_focus_callback(canvasSelector, nullptr, EM_FALSE, on ? onFocus : nullptr);
    emscripten_set_blur_callback(canvasSelector, nullptr, EM_FALSE, on ? onFocus : nullptr);
}

} // namespace

// The page's on-screen controls press the program's keys: fed as a first
// press of the key, as the keyboard's are.
extern "C" EMSCRIPTEN_KEEPALIVE void verletPressKey(unsigned key) {
    if (liveWindow && isCommandKey(key)) {
        feedKeyDown(liveWindow->window, key, false, false);
        wakeMessageWait();
    }
}

const char* canvasOf(WindowHandle window) {
    return windowLive(window) ? canvasSelector : nullptr;
}

// The page has no canvas to give the window.
const char* windowFailureReason() {
    return "no display";
}

// The canvas takes the client size a desktop window of that style would
// have, and the page's title the window's.
NativeWindow* nativeCreateWindow(WindowHandle window, const NativeWindowSpec& spec) {
    if (liveWindow) {
        return nullptr;
    }
    const WindowRect& client = spec.placement.client;
    auto* native = new NativeWindow;
    native->window = window;
    native->clientWidth = client.right - client.left;
    native->clientHeight = client.bottom - client.top;
    if (emscripten_set_canvas_element_size(canvasSelector, native->clientWidth,
                                           native->clientHeight) != EMSCRIPTEN_RESULT_SUCCESS) {
        delete native;
        return nullptr;
    }
    emscripten_set_element_css_size(canvasSelector, native->clientWidth, native->clientHeight);
    emscripten_set_window_title(spec.title);
    liveWindow = native;
    listen(true);
    // Clicked while the page was loading: the focus came before the window,
    // which gets it as a new window given the focus would.
    if (canvasHasFocus()) {
        feedFocus(window, true);
    }
    return native;
}

// The page lays the canvas out; placing only shows it.
void nativePlaceWindow(NativeWindow*, const WindowPlacement&) {
    setCanvasShown(true);
}

void nativeShowWindow(NativeWindow*, bool shown) {
    setCanvasShown(shown);
}

// A page does not take the keyboard on its own: the first click on the canvas
// gives it focus, which activates the program and lets the page start sound.
void nativeSetFocus(NativeWindow*) {}

// Gone from the page, and deaf, before its tear-down runs.
void nativeCloseWindow(NativeWindow*) {
    setCanvasShown(false);
    listen(false);
}

// The record stays: a handle to it is still safe to pass around.
void nativeDestroyWindow(NativeWindow* native) {
    if (liveWindow == native) {
        liveWindow = nullptr;
    }
}

void nativeClientSize(NativeWindow* native, int* width, int* height) {
    *width = native->clientWidth;
    *height = native->clientHeight;
}

// The page's events come in through the callbacks, while the program waits.
void nativePumpEvents() {}

void nativeWaitEvents() {
    waitForPageEvent();
}

void nativeQuitPosted(int) {}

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

// The page shows no pointer over the canvas while the program hides it.
void showCursor(bool show) {
    setCanvasCursor(show);
}

void showErrorBox(const char* text, const char* detail) {
    writeErrorText(text, detail);
    showErrorPanel(text, detail);
}

// At once: no exit-list handlers run, as after a fatal error nothing may
// depend on them. The page hears of the exit code (Module.onExit).
void exitProcess(int exitCode) {
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
