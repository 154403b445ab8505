// The browser's GL context: WebGL 2 on the window's canvas.
#include "platform/graphics_gl_device.h"
#include "platform/window_web.h"

// The page has no video system to start.
GraphicsSystem* createGraphicsSystem() {
    return new GraphicsSystem{false};
}

void releaseGraphicsSystem(GraphicsSystem* system) {
    delete system;
}

bool createContext(GraphicsDevice* device) {
    const char* canvas = canvasOf(device->handle);
    if (!canvas) {
        return false;
    }
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = false; // the back buffer has no alpha of its own to show
    attributes.depth = false;
    attributes.stencil = false;
    attributes.antialias = false;
    attributes.enableExtensionsByDefault = false; // WebGL 2 itself has all the layer uses
    // The canvas is the back buffer, and like the desktop's it keeps what a
    // frame leaves under the next one.
    attributes.preserveDrawingBuffer = true;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(canvas, &attributes);
    if (context <= 0) {
        return false;
    }
    device->window = canvas;
    device->context = context;
    emscripten_webgl_make_context_current(context);
    return true;
}

void makeContextCurrent(GraphicsDevice* device) {
    emscripten_webgl_make_context_current(device->context);
}

void deleteContext(GraphicsDevice* device) {
    emscripten_webgl_destroy_context(device->context);
}
