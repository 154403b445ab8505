// The window service without any window system: the test posts the messages,
// reads the log, and gets exitProcess back as a ScriptedExit exception. The
// queue, dispatch and destruction are the window core's.

#include "platform/window/window_scripted.h"
#include "platform/window/window.h"
#include "platform/window/window_core.h"

#include <memory>

struct NativeWindow {
    ScriptedWindow state;
};

namespace {

// All of the backend's own state sits in one value, so assigning a fresh one resets it; a new
// field needs only a default here.
struct Scripted {
    int cursorShows = 0;
    int screenWidth = 1920;
    int screenHeight = 1080;
    bool displayPresent = true;
    int waits = 0;
    bool waiting = false;
    // Held by pointer, so the address handed to the core stays valid when the vector grows.
    // Records are not removed one by one, and destroyed windows stay readable and counted until
    // the reset.
    std::vector<std::unique_ptr<NativeWindow>> windows;
    std::vector<std::string> log;
    std::vector<std::string> errorBoxes;
};
Scripted scripted;

} // namespace

int scriptedCursorShows() {
    return scripted.cursorShows;
}

void resetScriptedWindow() {
    // This frees every window record, so native pointers and references from scriptedWindow or
    // scriptedLog must not be used for the old contents afterwards.
    scripted = Scripted{};
    resetWindowCore();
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
    // The result refers to the live record and follows later changes. There is no null test, so
    // the handle must have a native window behind it.
    return nativeWindowOf(window)->state;
}
const std::vector<std::string>& scriptedErrorBoxes() {
    return scripted.errorBoxes;
}
int scriptedWaits() {
    return scripted.waits;
}
bool scriptedWaiting() {
    return scripted.waiting;
}

void loseScriptedDisplay() {
    recordCall("displayLost");
    feedDisplayLost();
}

NativeWindow* nativeCreateWindow(WindowHandle, const NativeWindowSpec& spec) {
    // Logged before the display test, so a refused attempt shows in the log although
    // scriptedWindowCount does not rise.
    recordCall("createWindow");
    if (!scripted.displayPresent) {
        return nullptr;
    }
    const WindowRect& client = spec.placement.client;
    auto window = std::make_unique<NativeWindow>();
    // The client size is the rectangle's extent: left 8 and right 648 give a width of 640. The
    // three flags start false: not shown, not focused, not destroyed.
    window->state = {spec.className,
                     spec.title,
                     spec.icon,
                     spec.placement.outer,
                     client.right - client.left,
                     client.bottom - client.top,
                     false,
                     false,
                     false};
    scripted.windows.push_back(std::move(window));
    return scripted.windows.back().get();
}

void nativePlaceWindow(NativeWindow* native, const WindowPlacement& placement) {
    recordCall("placeWindow");
    native->state.outer = placement.outer;
    native->state.clientWidth = placement.client.right - placement.client.left;
    native->state.clientHeight = placement.client.bottom - placement.client.top;
    // Placing also makes the window visible, without a "showWindow" line in the log.
    native->state.shown = true;
}

void nativeShowWindow(NativeWindow* native, bool shown) {
    recordCall("showWindow");
    native->state.shown = shown;
}

void nativeSetFocus(NativeWindow* native) {
    recordCall("setFocus");
    // The flag is set on this window alone; no other window loses its own, so it tells that focus
    // was once requested.
    native->state.focused = true;
}

void nativeCloseWindow(NativeWindow* native) {
    recordCall("destroyWindow");
    // Closing only hides the window and writes the log line; nativeDestroyWindow marks the record
    // destroyed, and logs nothing.
    native->state.shown = false;
}

void nativeDestroyWindow(NativeWindow* native) {
    native->state.destroyed = true;
}

void nativeClientSize(NativeWindow* native, int* width, int* height) {
    *width = native->state.clientWidth;
    *height = native->state.clientHeight;
}

// Messages come only from the test, which posts them directly.
void nativePumpEvents() {}

// Where a real backend would block, the test gets its turn until it posts
// something; with no idle hook nothing could ever arrive.
void nativeWaitEvents() {
    // Counted once per wait, however many turns the idle hook takes before a message arrives.
    ++scripted.waits;
    scripted.waiting = true;
    // The test is repeated after each hook turn, so a hook may need several turns before it posts.
    // The flag is cleared on the throwing path too, because the throw skips the line after the
    // loop.
    while (!windowMessageWaiting()) {
        if (!runIdleHook()) {
            scripted.waiting = false;
            throw ScriptedStall{};
        }
    }
    scripted.waiting = false;
}

void nativeQuitPosted(int exitCode) {
    recordCall("quit " + std::to_string(exitCode));
}

const char* windowFailureReason() {
    return "no display";
}

int screenWidth() {
    return scripted.screenWidth;
}
int screenHeight() {
    return scripted.screenHeight;
}

// No pointer to hide.
void showCursor(bool show) {
    // Only requests to show are counted: true, false, true adds 2.
    scripted.cursorShows += show ? 1 : 0;
}

void showErrorBox(const char* text, const char*) {
    recordCall(std::string("errorBox ") + text);
    // The log gets the text behind a prefix, this list the bare text; the second argument is not
    // kept.
    scripted.errorBoxes.push_back(text);
}

void exitProcess(int exitCode) {
    recordCall("exit " + std::to_string(exitCode));
    // The log line comes first, as the throw leaves at once and unwinds through the program to the
    // test.
    throw ScriptedExit{exitCode};
}
