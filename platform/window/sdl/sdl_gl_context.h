// The OpenGL context the SDL backends draw with. SDL backends only.
#pragma once

#include <SDL2/SDL_video.h>

// An OpenGL 3.3 context on the window (core, else compatibility), current;
// null when the driver has none.
SDL_GLContext createGLContext(SDL_Window* window);
