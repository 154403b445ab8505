// The tests' own connection to the X server, to send what another client or a
// window manager would send. Kept apart so that no X header meets gtest.
#pragma once

struct SDL_Window;
struct XClient;

XClient* openXClient(const char* display = nullptr); // null without an X server
void closeXClient(XClient* client);
unsigned long x11WindowOf(SDL_Window* window);
void sendKey(XClient* client, unsigned long window, const char* keyName); // "BackSpace"
void sendClose(XClient* client, unsigned long window); // the close button's request
unsigned long firstTopLevelWindow(XClient* client);    // 0 when there is none
void giveFocus(XClient* client, unsigned long window); // 0: to no window

// The first top-level window (or one below it) titled name that is on the
// screen; 0 when there is none yet.
unsigned long findShownWindow(XClient* client, const char* name);
void killClientOf(XClient* client, unsigned long window); // the server drops that client
void destroyWindowOf(XClient* client, unsigned long window);
// Where the window's client area stands on the screen, and its size.
bool windowOnScreen(XClient* client, unsigned long window, int* x, int* y, int* width, int* height);
// The mean level (0 to 255) of one row of the window's pixels.
double windowBrightness(XClient* client, unsigned long window, int row);
