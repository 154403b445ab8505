// The window service's core: everything of window.h that does not depend on
// the window system, written once for every backend. It keeps the message
// queue, the window records and their procedures, and turns what a backend
// reports of its window system (a key went down, the close box was clicked,
// the focus came or went, someone else destroyed the window) into the
// messages the program handles. A backend only makes and unmakes the native
// window, reports its events here, and waits for them.
//
// What a backend defines:
// - struct NativeWindow: its own record of one window. The record lives until
//   the process ends (or until resetWindowCore), as handles to a destroyed
//   window stay safe to pass around.
// - The native* functions below, which the core calls and nothing else does.
// - From window.h: windowFailureReason, screenWidth, screenHeight, showCursor,
//   showErrorBox and exitProcess.
// - What only it offers, in a header of its own (window_sdl.h, window_web.h,
//   window_scripted.h).
// The core defines every other function of window.h and window_hooks.h, on
// top of window_frame.cpp (the frame model) and window_classes.cpp (the class
// registry). A backend reports its window system's events through the feed*
// functions, from nativePumpEvents or nativeWaitEvents or from callbacks of
// its own, never from inside a window procedure.
//
// What the core guarantees:
// - Messages come out of getMessage in the order they were fed or posted;
//   the quit message comes once nothing else is waiting.
// - A key down fed with Alt held becomes messageSysKeyDown, any other
//   messageKeyDown, with the virtual-key code as wParam and, as lParam, a
//   repeat count of 1 and, for an auto-repeat, the "was down before" bit
//   (keyRepeatBit). defaultWindowProcedure turns messageSysKeyDown of F4 into
//   messageClose to the window's procedure, and messageClose into
//   destroyWindow.
// - A focus change becomes messageActivateApp (1 gained, 0 lost); dispatching
//   it announces the new state (activation.h) before the procedure sees it.
// - destroyWindow, whoever asks: nativeCloseWindow, then messageDestroy to the
//   procedure, then the window's waiting messages are dropped, then
//   nativeDestroyWindow; from then on no message of that window is dispatched
//   and no native call names it. A second destroyWindow does nothing.
// - peekMessage pumps the backend's events, then, with nothing waiting, runs
//   the idle hook once. getMessage and waitMessage call nativeWaitEvents only
//   while nothing is waiting.
// - The display-lost handler runs inside feedDisplayLost, after which the
//   process ends with exitProcess(1).
#pragma once

#include "platform/window/window.h"

struct NativeWindow;

// The "was down before" bit of a key message's lParam.
constexpr MessageData keyRepeatBit = MessageData{1} << 30;
// F4's virtual-key code: Alt+F4 closes the window.
constexpr unsigned keyF4 = 115;

// Where a window stands, frame included, and where its client area stands
// inside that (at least 1 × 1), both in screen pixels.
struct WindowPlacement {
    WindowRect outer;
    WindowRect client;
};

struct NativeWindowSpec {
    const char* className; // as registered
    const char* title;     // never null
    const WindowIcon* icon;
    WindowPlacement placement;
    // As the program asked, for a window system that draws the frame they
    // describe itself (Win32).
    std::uint32_t style;
    std::uint32_t exStyle;
};

// --- What the backend defines, called by the core only ---

// Makes the native window, hidden, for the window the core has just made
// (the backend may feed events of it from here on); null when it cannot.
NativeWindow* nativeCreateWindow(WindowHandle window, const NativeWindowSpec& spec);
// Moves and sizes it, and shows it.
void nativePlaceWindow(NativeWindow* native, const WindowPlacement& placement);
void nativeShowWindow(NativeWindow* native, bool shown);
void nativeSetFocus(NativeWindow* native);
// Destruction begins: off the screen, before the window's tear-down runs.
void nativeCloseWindow(NativeWindow* native);
// Destruction ends: the native window and its resources go; the record stays.
void nativeDestroyWindow(NativeWindow* native);
// The client area's size as the window system made it.
void nativeClientSize(NativeWindow* native, int* width, int* height);
// Feeds every event the window system has for us now, without blocking.
void nativePumpEvents();
// Blocks, using no processor time, until at least one event came in, and
// feeds it. A backend without events to wait for runs the idle hook instead.
void nativeWaitEvents();
// The quit message was posted (for a backend that logs calls).
void nativeQuitPosted(int exitCode);

// --- What the backend calls ---

void feedKeyDown(WindowHandle window, unsigned virtualKey, bool repeat, bool altHeld);
void feedCloseRequest(WindowHandle window); // the close box, or the system asked
void feedFocus(WindowHandle window, bool gained);
// Someone else destroyed the native window: the program learns of it the way
// it learns of its own destruction, at once.
void feedDestroyedByOthers(WindowHandle window);
// The connection to the window system is gone.
[[noreturn]] void feedDisplayLost();

// The backend's record of a window, also after its destruction; null for null.
NativeWindow* nativeWindowOf(WindowHandle window);
// Whether the window exists and is not destroyed (it may be being destroyed).
bool windowLive(WindowHandle window);
// Whether getMessage would return at once.
bool windowMessageWaiting();
// Runs the idle hook; false when there is none.
bool runIdleHook();
// Forgets every window, class and message, the idle hook and the display-lost
// handler (a test backend starts each run afresh).
void resetWindowCore();
