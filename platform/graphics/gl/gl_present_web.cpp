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
// One step runs per presented frame, so a display faster than 60 Hz would
// run the simulation faster: present waits for every N-th animation frame,
// N = max(1, round(refresh rate / 60)), the rate measured from the first
// animation frames; a 60 Hz display presents on every one, as before.
#include "platform/graphics/gl/gl_device.h"
#include "platform/graphics/graphics_hooks.h"

#include <emscripten.h>

namespace {

PresentHook presentHook = nullptr;
bool pacingOn = true;

// clang-format off
// Waits for the animation frame on which to present: with N retraces a
// frame, the first that comes at least N - 1/2 refresh periods after the
// frame presented last, which on a steady display is every N-th one and
// does not drift when the browser hands out its frames unevenly. Until the
// rate is known every frame counts, and the intervals between frames waited
// for back to back give it: their median, so that a frame now and then that
// took longer than a refresh does not lower it. The count of presented
// frames is the page's to read (Module.verletPresented).
EM_ASYNC_JS(void, waitForRetraces, (), {
    var pace = Module.verletPacing;
    if (!pace) {
        pace = Module.verletPacing = { intervals: [], last: 0, presentedAt: 0, every: 1, rate: 0 };
        Module.verletPresented = 0;
    }
    var time = 0;
    do {
        time = await new Promise(function(resolve) { requestAnimationFrame(resolve); });
        // A gap in the frames (the program inactive, the tab hidden) is no
        // refresh interval.
        if (!pace.rate && pace.last && time > pace.last && time - pace.last < 250) {
            pace.intervals.push(time - pace.last);
            if (pace.intervals.length === 30) {
                var sorted = pace.intervals.slice().sort(function(a, b) { return a - b; });
                pace.rate = 1000 / sorted[15];
                pace.every = Math.max(1, Math.round(pace.rate / 60));
            }
        }
        pace.last = time;
    } while (pace.rate && time - pace.presentedAt < (pace.every - 0.5) * 1000 / pace.rate);
    pace.presentedAt = time;
    Module.verletPresented += 1;
});

EM_JS(int, retracesWaited, (), {
    return Module.verletPacing ? Module.verletPacing.every : 1;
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
    Module.verletPresented = (Module.verletPresented || 0) + 1;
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
        waitForRetraces();
    } else {
        yieldToPage(); // the page must still get the frame, and its events
    }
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

// The page measures the animation frames' rate itself.
void setRefreshRateOverride(int) {}

int retracesPerPresent(GraphicsDevice* device) {
    return device && device->interval == PresentInterval::retrace && pacingOn ? retracesWaited()
                                                                              : 0;
}

void setPresentPacing(bool on) {
    pacingOn = on;
}

long carriedPixelCount(GraphicsDevice* device) {
    return device ? device->lastCarriedPixels : 0;
}
