// Controls of the scripted window backend (window_scripted.cpp), for tests:
// an in-memory screen, and a log of what the program asked for. The queue is
// the window core's (window_core.h); the test posts into it (window_hooks.h).
#pragma once

#include "platform/window/window.h"

#include <string>
#include <vector>

// Thrown by exitProcess, so that a test gets control back with the code.
struct ScriptedExit {
    int code;
};
// Thrown when the program waits for a message that the test will never post.
struct ScriptedStall {};

// Forgets windows, classes, the queue, the log, the idle hook and the error
// boxes; the screen becomes 1920 × 1080 with a display present.
void resetScriptedWindow();
void setScriptedScreen(int width, int height);
void setScriptedDisplay(bool present); // false: windows cannot be created
// The connection to the window system breaks now: "displayLost" in the log,
// then the program's handler, then the end of the process with code 1.
[[noreturn]] void loseScriptedDisplay();

// One line per call, in order: "createWindow", "placeWindow", "showWindow",
// "setFocus", "destroyWindow", "errorBox <text>", "quit <code>", "exit <code>",
// plus whatever the test itself records.
std::vector<std::string>& scriptedLog();
void recordCall(const std::string& line);

struct ScriptedWindow {
    std::string className;
    std::string title;
    const WindowIcon* icon;
    WindowRect outer; // where the window stands, frame included
    int clientWidth;  // the client area the frame leaves
    int clientHeight;
    bool shown;
    bool focused;
    bool destroyed;
};
int scriptedWindowCount(); // windows created so far
const ScriptedWindow& scriptedWindow(WindowHandle window);

const std::vector<std::string>& scriptedErrorBoxes();
int scriptedCursorShows(); // calls of showCursor(true)
int scriptedWaits();       // calls of waitMessage that found the queue empty
bool scriptedWaiting();    // true while waitMessage calls the idle hook
