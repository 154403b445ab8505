// What only the browser's window backend offers: the OpenGL backend makes its
// WebGL context on the window's canvas. The program's own code never includes
// this header.
#pragma once

#include "platform/window/window.h"

// The canvas behind a live window, as a CSS selector; null for any other.
const char* canvasOf(WindowHandle window);
