// What the SDL window backend needs from X11 itself, which SDL does not give:
// word that the connection to the X server is gone, before Xlib's own handler
// ends the process through exit() (whose exit-list clean-up then talks to the
// dead connection for ever), and word that another client destroyed our
// window, before the requests that still name it end the process with an X
// error. Every call does nothing on other video drivers.
#pragma once

union SDL_Event;
struct SDL_Window;

// Installs the handlers, once video runs on the x11 driver. onLost is called
// inside whatever Xlib call found the connection gone; the process ends with
// exit code 1 when it returns.
void watchX11Connection(void (*onLost)());

// The window whose destruction by another client is to be noticed.
void watchX11Window(SDL_Window* window);
// Once the watched window's SDL window is destroyed.
void forgetX11Window();

// Looks at one event of SDL's (a raw X event comes as SDL_SYSWMEVENT).
void noteX11Event(const SDL_Event& event);

// True once another client destroyed the watched window: its DestroyNotify
// came, or a request naming it failed. From then on every X error is taken
// for a consequence of that and passed over.
bool x11WindowDestroyedByOthers();
