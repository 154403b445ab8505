// The window service without any window system: the test posts the messages,
// reads the log, and gets exitProcess back as a ScriptedExit exception.

#include "platform/window_scripted.h"
#include "platform/activation.h"
#include "platform/window.h"
#include "platform/window_classes.h"
#include "platform/window_frame.h"
#include "platform/window_hooks.h"
#include "platform/window_keys.h"
#include "platform/window_queue.h"

#include <memory>

// What a WindowHandle points to here, so the functions below read the record straight through the
// handle.
struct PlatformWindow {
    ScriptedWindow state;
    WindowProcedure procedure;
    // Set before the procedure hears of the destruction, while state.destroyed is set after it; in
    // between the window still counts as live.
    bool destroying;
};

namespace {

struct Scripted {
    int screenWidth = 1920;
    int screenHeight = 1080;
    bool displayPresent = true;
    bool cursorShown = true;
    int waits = 0;
    bool waiting = false;
    IdleHook idleHook = nullptr;
    DisplayLostHandler displayLostHandler = nullptr;
    MessageQueue queue;
    // Destroyed windows keep their records until the reset, which is what lets live() examine an
    // old handle.
    std::vector<std::unique_ptr<PlatformWindow>> windows;
    std::vector<std::string> log;
    std::vector<std::string> errorBoxes;
    std::vector<std::string> errorDetails; // the stderr line after each box's text
};
Scripted scripted;

// Only looks: the message stays queued until getMessage takes it.
bool frontMessage(Message* message) {
    return frontMessage(scripted.queue, message);
}

void callIdleHook() {
    if (scripted.idleHook) {
        scripted.idleHook();
    }
}

bool live(WindowHandle window) {
    return window && !window->state.destroyed;
}

} // namespace

void resetScriptedWindow() {
    // Frees every window, so handles from before the reset must not be used, not even with live().
    // The class registry lies outside this struct and has to be emptied separately.
    scripted = Scripted{};
    forgetWindowClasses();
}
void setScriptedScreen(int width, int height) {
    scripted.screenWidth = width;
    scripted.screenHeight = height;
}
void setScriptedDisplay(bool present) {
    scripted.displayPresent = present;
}
std::vector<std::string>& scriptedLog() {
    return scripted.log;
}
void recordCall(const std::string& line) {
    scripted.log.push_back(line);
}
int scriptedWindowCount() {
    return static_cast<int>(scripted.windows.size());
}
const ScriptedWindow& scriptedWindow(WindowHandle window) {
    return window->state;
}
const std::vector<std::string>& scriptedErrorBoxes() {
    return scripted.errorBoxes;
}
const std::vector<std::string>& scriptedErrorDetails() {
    return scripted.errorDetails;
}
bool scriptedCursorShown() {
    return scripted.cursorShown;
}
int scriptedWaits() {
    return scripted.waits;
}
bool scriptedWaiting() {
    return scripted.waiting;
}

void loseScriptedDisplay() {
    recordCall("displayLost");
    // The handler runs before the exit is logged. If it returns, the process still ends with code
    // 1, seen by the test as a ScriptedExit.
    if (scripted.displayLostHandler) {
        scripted.displayLostHandler();
    }
    exitProcess(1);
}

void postMessage(WindowHandle window, unsigned message, MessageParam wParam, MessageData lParam) {
    // The handle is not checked here; dispatchMessage drops a message whose window is null or
    // destroyed.
    pushMessage(&scripted.queue, {window, message, wParam, lParam});
}
void setIdleHook(IdleHook hook) {
    scripted.idleHook = hook;
}

WindowHandle createWindow(std::uint32_t exStyle, const char* className, const char* title,
                          std::uint32_t style, int x, int y, int width, int height) {
    recordCall("createWindow");
    const WindowClass* windowClass = findWindowClass(className);
    // An unknown class and an absent display both give null, after the attempt has been logged.
    if (!windowClass || !scripted.displayPresent) {
        return nullptr;
    }
    // The given size is the outer one, and the frame is taken off both sides: width 816 with left
    // and right insets of 8 leaves a client width of 800.
    const FrameInsets insets = frameInsets(createdStyle(style), false, exStyle);
    auto window = std::make_unique<PlatformWindow>();
    window->state = {windowClass->name,
                     title ? title : "",
                     windowClass->icon,
                     {x, y, x + width, y + height},
                     width - insets.left - insets.right,
                     height - insets.top - insets.bottom,
                     false,
                     false,
                     false};
    window->procedure = windowClass->procedure;
    window->destroying = false;
    scripted.windows.push_back(std::move(window));
    return scripted.windows.back().get();
}

const char* windowFailureReason() {
    return "no display";
}

void placeWindow(WindowHandle window, int x, int y, int width, int height) {
    recordCall("placeWindow");
    if (live(window)) {
        // The frame's thickness is recovered from the current sizes, as the style is not stored.
        // Outer 816 and client 800 give 16, so a new width of 656 leaves 640. It must be read
        // before outer is overwritten.
        const int frameWidth =
            window->state.outer.right - window->state.outer.left - window->state.clientWidth;
        const int frameHeight =
            window->state.outer.bottom - window->state.outer.top - window->state.clientHeight;
        window->state.outer = {x, y, x + width, y + height};
        window->state.clientWidth = width - frameWidth;
        window->state.clientHeight = height - frameHeight;
        window->state.shown = true;
    }
}

void showWindow(WindowHandle window, int showCommand) {
    recordCall("showWindow");
    if (live(window)) {
        window->state.shown = showCommand != 0;
    }
}

void updateWindow(WindowHandle) {}

void setFocus(WindowHandle window) {
    recordCall("setFocus");
    if (live(window)) {
        window->state.focused = true;
    }
}

void destroyWindow(WindowHandle window) {
    // The flag is never cleared, so a procedure that calls destroyWindow again from its
    // messageDestroy, or a later second call, returns here without another log line.
    if (!window || window->destroying) {
        return;
    }
    recordCall("destroyWindow");
    window->destroying = true;
    window->state.shown = false;
    // Called directly, not through the queue. The window is still live, so the procedure can still
    // ask for its client size.
    window->procedure(window, messageDestroy, 0, 0);
    window->state.destroyed = true;
    // Done after the procedure has run, so that messages it posted to its own window go too; a
    // quit it posted remains.
    forgetMessagesOf(&scripted.queue, window);
}

MessageResult defaultWindowProcedure(WindowHandle window, unsigned message, MessageParam wParam,
                                     MessageData lParam) {
    // Alt+F4 is sent to the window's own procedure as messageClose, so the program can refuse it;
    // only if that message is passed on to this function is the window destroyed.
    if (message == messageClose) {
        destroyWindow(window);
    } else if (message == messageSysKeyDown && wParam == keyF4 && live(window)) {
        return window->procedure(window, messageClose, 0, lParam);
    }
    return 0;
}

int screenWidth() {
    return scripted.screenWidth;
}
int screenHeight() {
    return scripted.screenHeight;
}

void clientSize(WindowHandle window, int* width, int* height) {
    *width = live(window) ? window->state.clientWidth : 0;
    *height = live(window) ? window->state.clientHeight : 0;
}

bool peekMessage(Message* message) {
    if (frontMessage(message)) {
        return true;
    }
    // The hook gets one turn, and only when there was nothing to answer; the second look picks up
    // what it posted. The message found is not removed.
    callIdleHook();
    return frontMessage(message);
}

int getMessage(Message* message) {
    // Unlike waitMessage, this gives the hook a single turn; if nothing is posted by then, the
    // stall is thrown.
    if (!frontMessage(message)) {
        callIdleHook();
        if (!frontMessage(message)) {
            throw ScriptedStall{};
        }
    }
    // Gives 1 for a message and 0 for the quit, so a loop running while the result is nonzero ends
    // at the quit.
    return takeFrontMessage(&scripted.queue);
}

void translateMessage(const Message*) {}

MessageResult dispatchMessage(const Message* message) {
    // A message can outlast its window, for instance when taken before the destruction and
    // dispatched after it; the procedure is then not called.
    if (!live(message->window)) {
        return 0;
    }
    // The activation is announced before the window's procedure sees the message.
    if (message->message == messageActivateApp) {
        announceActivation(message->wParam != 0);
    }
    return message->window->procedure(message->window, message->message, message->wParam,
                                      message->lParam);
}

// Where the real backend would block, the test gets its turn until it posts
// something; with no idle hook nothing could ever arrive.
void waitMessage() {
    // Only receives the copy that frontMessage writes; waiting takes nothing from the queue.
    Message message;
    if (frontMessage(&message)) {
        return;
    }
    ++scripted.waits;
    scripted.waiting = true;
    // There is no limit on turns, so an installed hook must in the end post something or throw.
    while (!frontMessage(&message)) {
        if (!scripted.idleHook) {
            scripted.waiting = false;
            throw ScriptedStall{};
        }
        scripted.idleHook();
    }
    scripted.waiting = false;
}

void postQuitMessage(int exitCode) {
    recordCall("quit " + std::to_string(exitCode));
    // The quit is answered only after the messages already queued, and after those posted before
    // it is taken.
    postQuit(&scripted.queue, exitCode);
}

void showCursor(bool show) {
    scripted.cursorShown = show;
}

void showErrorBox(const char* text, const char* detail) {
    recordCall(std::string("errorBox ") + text);
    scripted.errorBoxes.push_back(text);
    // A null detail is stored as an empty string, so the two lists stay in step: entry 2 of one
    // belongs to entry 2 of the other.
    scripted.errorDetails.push_back(detail ? detail : "");
}

void exitProcess(int exitCode) {
    recordCall("exit " + std::to_string(exitCode));
    // Control never returns to the caller, which loseScriptedDisplay relies on for its ending.
    throw ScriptedExit{exitCode};
}

void setDisplayLostHandler(DisplayLostHandler handler) {
    scripted.displayLostHandler = handler;
}
