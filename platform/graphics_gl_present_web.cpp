// The back buffer and its presentation in the browser: the canvas's own
// drawing buffer is the back buffer (kept between frames, see
// graphics_gl_context_web.cpp), the browser shows it whenever control goes
// back to the page, and the page's animation frames, one per display
// refresh, pace the frames. The program waits for them through Asyncify.
#include "platform/graphics_gl_device.h"
#include "platform/graphics_hooks.h"

#include <emscripten.h>

namespace {

PresentHook presentHook = nullptr;
bool pacingOn = true;

// clang-format off
EM_ASYNC_JS(void, waitForAnimationFrame, (), {
    await new Promise(function(resolve) { requestAnimationFrame(resolve); });
});

EM_ASYNC_JS(void, yieldToPage, (), {
    await new Promise(function(resolve) { setTimeout(resolve, 0); });
});
// clang-format on

} // namespace

// The drawing buffer takes the back buffer's size; the canvas keeps its size
// on the page, so a back buffer of another size is scaled to it.
bool createBackBuffer(GraphicsDevice* device, int width, int height) {
    if (emscripten_set_canvas_element_size(device->window, width, height) !=
        EMSCRIPTEN_RESULT_SUCCESS) {
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    device->framebuffer = 0;
    device->sent.framebuffer = 0;
    device->target = 0;
    device->width = width;
    device->height = height;
    // Its first contents are opaque black; after that nothing clears it.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

void deleteBackBuffer(GraphicsDevice* device) {
    device->width = 0;
    device->height = 0;
}

// The animation frame is the retrace wait: nothing to choose or time.
void choosePacing(GraphicsDevice* device, PresentInterval) {
    device->selfPaced = false;
}

// The canvas keeps every frame under the next: nothing to choose or carry.
void chooseFramePath(GraphicsDevice* device, const FrameCover*) {
    device->path = FramePath::buffer;
}

bool readBackBufferRows(GraphicsDevice* device, unsigned char* rgba) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, device->width, device->height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return true;
}

bool presentBackBuffer(GraphicsDevice* device) {
    if (pacingOn && device->interval == PresentInterval::retrace) {
        waitForAnimationFrame();
    } else {
        yieldToPage(); // the page must still get the frame, and its events
    }
    device->path = FramePath::undecided;
    device->lastCarriedPixels = long(device->width) * device->height;
    if (presentHook) {
        presentHook(device);
    }
    return true;
}

void setPresentHook(PresentHook hook) {
    presentHook = hook;
}

// The canvas always keeps its drawing buffer.
void setKeptWindowBuffer(bool) {}

void setPresentPacing(bool on) {
    pacingOn = on;
}

long carriedPixelCount(GraphicsDevice* device) {
    return device ? device->lastCarriedPixels : 0;
}
