// The browser's GL context: WebGL 2 on the window's canvas. The browser may
// take it away at any time (the GPU reset, too many contexts, the page in the
// background for long): while it is gone the device is lost, and once the
// browser gives it back everything in it is made again (gl_device.cpp).
#include "platform/graphics/gl/gl_device.h"
#include "platform/window/window_web.h"

namespace {

DeviceState state = DeviceState::usable;

// Asking the browser to give the context back (the default is never).
EM_BOOL onContextLost(int, const void*, void*) {
    state = DeviceState::lost;
    return EM_TRUE;
}

EM_BOOL onContextRestored(int, const void*, void*) {
    state = DeviceState::notReset;
    return EM_TRUE;
}

void listen(const char* canvas, bool on) {
    emscripten_set_webglcontextlost_callback(canvas, nullptr, EM_FALSE,
                                             on ? onContextLost : nullptr);
    emscripten_set_webglcontextrestored_callback(canvas, nullptr, EM_FALSE,
                                                 on ? onContextRestored : nullptr);
}

} // namespace

// The page has no video system to start.
GraphicsSystem* createGraphicsSystem() {
    return new GraphicsSystem{false};
}

void releaseGraphicsSystem(GraphicsSystem* system) {
    delete system;
}

const char* contextProblem() {
    return "the browser gives the page no WebGL 2 context";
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
    state = DeviceState::usable;
    listen(canvas, true);
    return true;
}

void makeContextCurrent(GraphicsDevice* device) {
    emscripten_webgl_make_context_current(device->context);
}

void deleteContext(GraphicsDevice* device) {
    listen(device->window, false);
    emscripten_webgl_destroy_context(device->context);
}

bool contextCanBeLost() {
    return true;
}

DeviceState contextState(GraphicsDevice*) {
    return state;
}

void contextRemade(GraphicsDevice*) {
    if (state == DeviceState::notReset) {
        state = DeviceState::usable;
    }
}
