// Extensions of the window service for the capture tool, the tests and the
// graphics backend. The program's own code never includes this header.
#pragma once

#include "platform/window.h"

struct SDL_Window;

// The SDL window behind a handle (SDL backend only), for the OpenGL backend.
SDL_Window* sdlWindowOf(WindowHandle window);

// Initialise video with SDL's "offscreen" driver on purpose: a window (and a GL
// context on it) without any display. Call before the window is created.
void useOffscreenVideo();

// Appends a message to the layer's queue.
void postMessage(WindowHandle window, unsigned message, MessageParam wParam, MessageData lParam);

// Called by peekMessage whenever the queue is empty, before it answers "none";
// the hook may post messages. The capture tool counts frames with it.
using IdleHook = void (*)();
void setIdleHook(IdleHook hook);
