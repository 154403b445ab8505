// The window service: one top-level window, its message queue and window
// procedure, the cursor, the modal error box and the end of the process.
// Backends: sdl/ (the program), window_web.cpp (the program in a
// browser), window_win32.cpp (the program on Windows) and window_scripted.cpp
// (tests).
//
// Most of it is written once, in the window core (window_core.cpp, whose
// header says what a backend defines and what the core guarantees), on top
// of window_frame.cpp, window_classes.cpp and icon/window_icon.cpp; each
// backend adds the native window, its events and what window_core.h lists.
// adjustWindowRect works on the frame model (window_frame_adjust.cpp) but on
// Windows, where the system's own frame metrics size the window.
// dispatchMessage announces every activation message it hands to a
// procedure (activation.h), for the sound to follow.
// What the program relies on:
// - createWindow sends the procedure nothing before it returns but what the
//   window system itself would (activation may arrive inside it).
// - The queue holds messageActivateApp (wParam 1 when the application becomes
//   active, 0 when it stops being), messageKeyDown with the key codes below
//   (also for auto-repeat), messageSysKeyDown for keys held with Alt,
//   messageClose from the close box, and the quit message of postQuitMessage.
// - destroyWindow sends messageDestroy to the procedure before it returns.
// - waitMessage blocks, using no processor time, until a message is waiting.
// - exitProcess ends the process at once with that code; no exit-list
//   handler runs.
// - A window destroyed by anyone else gets messageDestroy from the layer, the
//   next time the program asks for messages.
// - When the connection to the window system is lost, the handler given to
//   setDisplayLostHandler runs inside whichever call found out; the process
//   ends there, with exit code 1 if the handler returns.
#pragma once

#include <cstdint>

struct PlatformWindow;
using WindowHandle = PlatformWindow*;

using MessageParam = std::uintptr_t; // wParam
using MessageData = std::intptr_t;   // lParam
using MessageResult = std::intptr_t;

enum : unsigned {
    messageDestroy = 0x0002,
    messageClose = 0x0010,
    messageQuit = 0x0012,
    messageActivateApp = 0x001C, // wParam non-zero: the application became active
    messageKeyDown = 0x0100,     // wParam: virtual-key code
    messageSysKeyDown = 0x0104,
};

enum : unsigned {
    keyBackspace = 8,
    keyEnter = 13,
    keyEscape = 27,
    keySpace = 32,
    keyUnmapped = 255, // every key without a code of its own; no command uses it
};

struct Message {
    WindowHandle window;
    unsigned message;
    MessageParam wParam;
    MessageData lParam;
};

using WindowProcedure = MessageResult (*)(WindowHandle, unsigned, MessageParam, MessageData);

enum : unsigned {
    classRedrawOnResize = 0x0003, // redraw on horizontal and vertical size changes
};

// Window styles: the bits the shell uses to size and create its window.
enum : std::uint32_t {
    styleOverlappedWindow = 0x00CF0000, // caption, system menu, sizing frame, min/max boxes
    stylePopup = 0x80000000,
    styleClipChildren = 0x02000000,
    styleDialogFrame = 0x00400000,
    styleSystemMenu = 0x00080000,
    styleMinimizeBox = 0x00020000,
};
enum : std::uint32_t {
    exStyleDialogModalFrame = 0x00000001,
    exStyleAppWindow = 0x00040000,
};

struct WindowIcon; // the program's own icon, carried in the executable
const WindowIcon* loadApplicationIcon();

struct WindowClass {
    unsigned style;
    WindowProcedure procedure;
    const WindowIcon* icon;
    const char* name;
};
bool registerWindowClass(const WindowClass& windowClass);

struct WindowRect {
    int left, top, right, bottom;
};
// Grows a client rectangle to the outer rectangle of a window of that style.
void adjustWindowRect(WindowRect* rect, std::uint32_t style, bool hasMenu, std::uint32_t exStyle);

WindowHandle createWindow(std::uint32_t exStyle, const char* className, const char* title,
                          std::uint32_t style, int x, int y, int width, int height);
// Why the last createWindow made no window, in words for the user: "no
// display", or "the display offers no OpenGL visual".
const char* windowFailureReason();
// What that creation tried and why it failed, in the window system's words
// with the display's name; empty when there is nothing more to say. Shared by
// every backend (window_error_text.cpp).
const char* windowFailureDetail();
void placeWindow(WindowHandle window, int x, int y, int width, int height); // and show it
void showWindow(WindowHandle window, int showCommand);
void updateWindow(WindowHandle window);
void setFocus(WindowHandle window);
// Destroys the window; its procedure gets messageDestroy inside this call.
void destroyWindow(WindowHandle window);
// Default handling: messageClose destroys the window; everything else returns 0.
MessageResult defaultWindowProcedure(WindowHandle window, unsigned message, MessageParam wParam,
                                     MessageData lParam);
int screenWidth();
int screenHeight();
// The client area's size, as the window system made it.
void clientSize(WindowHandle window, int* width, int* height);

bool peekMessage(Message* message); // is one waiting? (does not remove it)
int getMessage(Message* message);   // 0 on the quit message
void translateMessage(const Message* message);
MessageResult dispatchMessage(const Message* message);
void waitMessage(); // blocks until a message arrives
void postQuitMessage(int exitCode);

void showCursor(bool show);

// A modal box captioned "Error" with the error icon. The text also goes to
// standard error, so that it is seen where no box can be shown, followed there
// by the detail line when there is one (never in the box).
void showErrorBox(const char* text, const char* detail = nullptr);

[[noreturn]] void exitProcess(int exitCode);

// Run when the connection to the window system is gone. No call of this
// service may be made from it or after it: the window system cannot answer.
using DisplayLostHandler = void (*)();
void setDisplayLostHandler(DisplayLostHandler handler);
