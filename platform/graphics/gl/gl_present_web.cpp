// The back buffer and its presentation in the browser: the canvas's own
// drawing buffer is the back buffer (kept between frames, see
// gl_context_web.cpp), the browser shows it whenever control goes
// back to the page, and the page's animation frames, one per display
// refresh, pace the frames. The program waits for them through Asyncify.
//
// The page lays the canvas out at the window's aspect ratio, at whatever
// size the viewport allows; the drawing buffer takes that displayed size in
// device pixels, so that the picture is stretched onto it once, sharply, as
// a desktop back buffer is stretched onto a client area of another size.
// The window itself (its client size, the projection) does not change.
//
// The animation frames are the retraces of the pacing rule every present
// follows (present_pacing.h): a frame runs on the first animation frame at or
// after its due time, 1/60 s apart, or on every one on a display of 55 to 65
// Hz, the rate measured from the animation frames themselves. With the
// browser's frame limit off they come faster than any display and the due
// times alone pace.
#include "platform/graphics/gl/gl_device.h"
#include "platform/graphics/graphics_hooks.h"

#include <emscripten.h>

namespace {

PresentHook presentHook = nullptr;
bool pacingOn = true;

PresentPacing pacing;
bool retraceSeen = false;
double lastRetrace = 0;

// clang-format off
// The time of the next animation frame, in seconds.
EM_ASYNC_JS(double, nextAnimationFrame, (), {
    var time = await new Promise(function(resolve) { requestAnimationFrame(resolve); });
    return time / 1000;
});

// The count of presented frames is the page's to read (Module.verletPresented).
EM_JS(void, countPresented, (), {
    Module.verletPresented = (Module.verletPresented || 0) + 1;
});

// The page's canvas at the window's aspect ratio, and its displayed size in
// device pixels (0 where the page does not lay it out).
EM_JS(void, fitCanvasToWindow, (int width, int height), {
    Module.verletClientSize = [width, height];
    if (Module.fitCanvas) {
        Module.fitCanvas();
    }
});

EM_JS(int, displayedDevicePixels, (bool wide), {
    var canvas = Module.canvas;
    if (!canvas) {
        return 0;
    }
    var box = canvas.getBoundingClientRect();
    return Math.round((wide ? box.width : box.height) * (window.devicePixelRatio || 1));
});

EM_ASYNC_JS(void, yieldToPage, (), {
    await new Promise(function(resolve) { setTimeout(resolve, 0); });
});
// clang-format on

// The drawing buffer takes the canvas's displayed size in device pixels, or
// width x height where the page does not lay the canvas out.
bool sizeDrawingBuffer(GraphicsDevice* device, int width, int height) {
    int wide = displayedDevicePixels(true);
    int high = displayedDevicePixels(false);
    if (wide > 0 && high > 0) {
        width = wide;
        height = high;
    }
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

// Laid out anew (the viewport turned or was resized, the page zoomed), the
// canvas gets a drawing buffer of its new size, black; the next frame draws
// the whole picture again.
void followDisplayedSize(GraphicsDevice* device) {
    int wide = displayedDevicePixels(true);
    int high = displayedDevicePixels(false);
    if (wide > 0 && high > 0 && (wide != device->width || high != device->height)) {
        sizeDrawingBuffer(device, wide, high);
    }
}

} // namespace

// width x height is the window's client size: the canvas is laid out at its
// aspect ratio first.
bool createBackBuffer(GraphicsDevice* device, int width, int height) {
    fitCanvasToWindow(width, height);
    return sizeDrawingBuffer(device, width, height);
}

void deleteBackBuffer(GraphicsDevice* device) {
    device->width = 0;
    device->height = 0;
}

// The animation frames are the retraces: the schedule starts again, and the
// rate is measured anew.
void choosePacing(GraphicsDevice* device, PresentInterval interval) {
    device->paced = pacingOn && interval == PresentInterval::retrace;
    startPresentPacing(&pacing, 0);
    retraceSeen = false;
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

// Returns on the animation frame on which the next frame runs: the one the
// last frame ran on where the next is due by it too (a display slower than
// 60 Hz), else a later one.
void waitForFrameTime() {
    if (!retraceSeen) {
        lastRetrace = nextAnimationFrame();
        noteRetrace(&pacing, lastRetrace);
        retraceSeen = true;
    }
    while (!frameRunsAt(&pacing, lastRetrace)) {
        lastRetrace = nextAnimationFrame();
        noteRetrace(&pacing, lastRetrace);
    }
}

bool presentBackBuffer(GraphicsDevice* device) {
    if (pacingOn && device->interval == PresentInterval::retrace) {
        waitForFrameTime();
    } else {
        yieldToPage(); // the page must still get the frame, and its events
    }
    countPresented();
    followDisplayedSize(device);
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

// The rate is measured from the animation frames.
void setRefreshRateOverride(double) {}

double pacedRefreshRate(GraphicsDevice* device) {
    return device && device->paced ? pacingRefreshRate(&pacing) : 0;
}

void setPresentPacing(bool on) {
    pacingOn = on;
    if (liveDevice) {
        choosePacing(liveDevice, liveDevice->interval);
    }
}

long carriedPixelCount(GraphicsDevice* device) {
    return device ? device->lastCarriedPixels : 0;
}
