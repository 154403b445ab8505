// The GL the OpenGL graphics backend is written against, and what it draws
// on: OpenGL 3.3 core through libepoxy on an SDL window on the desktop,
// WebGL 2 (OpenGL ES 3.0) on the page's canvas in the browser. Every GL call
// the backend makes is in both.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#include <emscripten/html5.h>

using GlWindow = const char*; // the canvas, as a CSS selector
using GlContext = EMSCRIPTEN_WEBGL_CONTEXT_HANDLE;

// GLSL ES 3.00, whose fragment shaders have no default float precision.
constexpr const char* shaderVersionLines = "#version 300 es\nprecision highp float;\n";
#else
#include <SDL.h>
#include <epoxy/gl.h>

using GlWindow = SDL_Window*;
using GlContext = SDL_GLContext;

constexpr const char* shaderVersionLines = "#version 330 core\n";
#endif
