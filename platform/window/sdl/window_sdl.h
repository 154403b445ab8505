// What only the SDL window backend offers: the OpenGL backend draws into its
// windows, and the capture tool, the benchmarks and the tests choose its video
// driver. The program's own code never includes this header.
#pragma once

#include "platform/window/window.h"

struct SDL_Window;
using SDL_GLContext = void*;

// The SDL window behind a handle, for the OpenGL backend.
SDL_Window* sdlWindowOf(WindowHandle window);

// The context the window's first black picture was drawn with, made current
// and handed over (the caller deletes it); null when there is none.
SDL_GLContext takeGLContext(WindowHandle window);

// Initialise video with SDL's "offscreen" driver on purpose: a window (and a GL
// context on it) without any display. Call before the window is created.
void useOffscreenVideo();
