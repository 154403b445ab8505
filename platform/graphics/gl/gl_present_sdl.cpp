// The back buffer and its presentation: the window's own colour buffer where
// it keeps its contents (an offscreen driver's pbuffer, or a window whose
// presents are copies that leave the back buffer alone); else the window's colour buffer with a
// persistent offscreen framebuffer that carries, from each frame to the next, the pixels that can
// show through the next frame's first draw (where the window does not match that buffer, the buffer
// itself, copied to the window); and the pacing that holds frames to 60 a second on any display
// (present_pacing.h).
#include "platform/graphics/gl/gl_device.h"
#include "platform/graphics/graphics_hooks.h"

#include <SDL_syswm.h>
#include <epoxy/egl.h>
#include <epoxy/glx.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

PresentHook presentHook = nullptr;
bool pacingOn = true;
bool keptWindowBuffer = true;

bool virtualDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// SDL's offscreen driver gives each window an EGL pbuffer, and a swap leaves
// a pbuffer's colour buffer as it is, so drawn into directly it keeps every
// frame under the next one and saves the copy. EGL tells a pbuffer by
// answering the query of its largest-pbuffer flag, which it leaves alone for
// a window surface; the pbuffer's size is its own, whatever the window's.
bool windowCanBeBackBuffer(int width, int height) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") != 0) {
        return false;
    }
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE) {
        return false;
    }
    const EGLint unanswered = -1;
    EGLint largest = unanswered, surfaceWidth = 0, surfaceHeight = 0;
    return eglQuerySurface(display, surface, EGL_LARGEST_PBUFFER, &largest) &&
           largest != unanswered && eglQuerySurface(display, surface, EGL_WIDTH, &surfaceWidth) &&
           eglQuerySurface(display, surface, EGL_HEIGHT, &surfaceHeight) && surfaceWidth == width &&
           surfaceHeight == height;
}

bool onGlxWindow(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 &&
           glXGetCurrentContext() != nullptr;
}

// Where the driver gives no retrace wait, a present is no more than a copy of
// the back buffer into the window, and GLX's copy-sub-buffer extension asks
// for exactly that copy, which leaves the back buffer as it was: the window's
// own buffer then keeps every frame under the next one, and nothing need be
// carried between buffers. Where the driver does wait for the retrace, a
// present stays a swap, which keeps the pacing.
bool windowKeepsBackBuffer(GraphicsDevice* device, int width, int height) {
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(device->window, &drawableWidth, &drawableHeight);
    if (!keptWindowBuffer || virtualDisplay() || drawableWidth != width ||
        drawableHeight != height || !onGlxWindow(device->window)) {
        return false;
    }
    Display* display = glXGetCurrentDisplay();
    if (!display ||
        !epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_copy_sub_buffer")) {
        return false;
    }
    // The pacing is chosen afterwards (choosePacing), which sets the interval again.
    return SDL_GL_SetSwapInterval(1) != 0;
}

bool createOffscreenFramebuffer(GraphicsDevice* device, int width, int height) {
    glGenFramebuffers(1, &device->framebuffer);
    glGenRenderbuffers(1, &device->colourBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, device->colourBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, device->framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              device->colourBuffer);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

double refreshRateOverride = 0;

// The display mode's refresh rate, in Hz; 0 where the display does not say.
double refreshRate(SDL_Window* window) {
    if (refreshRateOverride > 0) {
        return refreshRateOverride;
    }
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        return mode.refresh_rate;
    }
    return 0;
}

double secondsNow() {
    return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
}

// The thread sleeps to the time: waking a fraction of a millisecond late
// costs nothing the schedule does not absorb, where spinning for it would
// burn a core.
void waitUntil(double seconds) {
    double left = seconds - secondsNow();
    if (left > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(left));
    }
}

// The window can take frames in the buffer's place when it shows the
// buffer's pixels one for one, with the same 8-bit channels, so that what is
// carried over between them keeps its values.
bool windowMatchesBuffer() {
    int red = 0, green = 0, blue = 0;
    SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &red);
    SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &green);
    SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &blue);
    return red == 8 && green == 8 && blue == 8;
}

bool drawableMatches(GraphicsDevice* device) {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(device->window, &width, &height);
    return width == device->width && height == device->height;
}

void blit(GLuint from, GLuint to, const PixelRect& rect) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    int right = rect.x + rect.width, top = rect.y + rect.height;
    glBlitFramebuffer(rect.x, rect.y, right, top, rect.x, rect.y, right, top, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
}

void bindTarget(GraphicsDevice* device, GLuint target) {
    device->target = target;
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    device->sent.framebuffer = target;
}

long carriedArea(const GraphicsDevice* device) {
    long area = 0;
    for (int i = 0; i < device->carriedCount; ++i) {
        area += long(device->carried[i].width) * device->carried[i].height;
    }
    return area;
}

// The buffer copied to the window, stretched where their sizes differ.
void copyToWindow(GraphicsDevice* device) {
    int windowWidth = 0, windowHeight = 0;
    SDL_GL_GetDrawableSize(device->window, &windowWidth, &windowHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, device->framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    bool sameSize = windowWidth == device->width && windowHeight == device->height;
    glBlitFramebuffer(0, 0, device->width, device->height, 0, 0, windowWidth, windowHeight,
                      GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
}

} // namespace

void chooseFramePath(GraphicsDevice* device, const FrameCover* cover) {
    if (!device->framebuffer) {
        device->path = FramePath::buffer; // the window's buffer is the persistent one
        return;
    }
    if (!device->windowTakesFrames || !drawableMatches(device)) {
        device->path = FramePath::buffer;
        bindTarget(device, device->framebuffer);
        return;
    }
    // What the first draw does not overwrite starts as the last frame left it.
    if (cover) {
        device->carriedCount = cover->bandCount;
        std::copy(cover->bands, cover->bands + cover->bandCount, device->carried);
    } else {
        device->carriedCount = 1;
        device->carried[0] = {0, 0, device->width, device->height};
    }
    for (int i = 0; i < device->carriedCount; ++i) {
        blit(device->framebuffer, 0, device->carried[i]);
    }
    device->path = FramePath::window;
    bindTarget(device, 0);
}

bool readBackBufferRows(GraphicsDevice* device, unsigned char* rgba) {
    if (device->path != FramePath::window && !device->bufferHoldsLastFrame) {
        return false;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER,
                      device->path == FramePath::window ? 0 : device->framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, device->width, device->height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return true;
}

bool createBackBuffer(GraphicsDevice* device, int width, int height) {
    deleteBackBuffer(device);
    device->windowKeepsFrames = false;
    if (windowCanBeBackBuffer(width, height)) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else if (windowKeepsBackBuffer(device, width, height)) {
        device->windowKeepsFrames = true;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else if (!createOffscreenFramebuffer(device, width, height)) {
        deleteBackBuffer(device);
        return false;
    }
    device->sent.framebuffer = device->framebuffer;
    device->target = device->framebuffer;
    device->width = width;
    device->height = height;
    device->windowTakesFrames = device->framebuffer != 0 && windowMatchesBuffer();
    device->path = FramePath::undecided;
    device->bufferHoldsLastFrame = true;
    device->lastCarriedPixels = 0;
    // Its first contents are opaque black; after that nothing clears it.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

void deleteBackBuffer(GraphicsDevice* device) {
    if (device->framebuffer) {
        glDeleteFramebuffers(1, &device->framebuffer);
    }
    if (device->colourBuffer) {
        glDeleteRenderbuffers(1, &device->colourBuffer);
    }
    device->framebuffer = 0;
    device->colourBuffer = 0;
    device->width = 0;
    device->height = 0;
}

void choosePacing(GraphicsDevice* device, PresentInterval interval) {
    device->paced = pacingOn && interval == PresentInterval::retrace;
    bool retraceGiven = SDL_GL_SetSwapInterval(device->paced ? 1 : 0) == 0 && !virtualDisplay();
    device->retraceWaits = device->paced && retraceGiven;
    startPresentPacing(&device->pacing, refreshRate(device->window));
}

// Shows the frame drawn. A frame that is not shown (the next one runs on the
// same retrace) stays in the back buffer under the next one.
void showFrame(GraphicsDevice* device, bool shown) {
    long pixels = long(device->width) * device->height;
    if (device->framebuffer && device->path == FramePath::window) {
        // The window's back buffer is the window system's after the swap: the
        // pixels the next frame will carry over go to the buffer first.
        for (int i = 0; i < device->carriedCount; ++i) {
            blit(0, device->framebuffer, device->carried[i]);
        }
        device->lastCarriedPixels = carriedArea(device);
        device->bufferHoldsLastFrame = device->lastCarriedPixels == pixels;
        if (shown) {
            SDL_GL_SwapWindow(device->window);
        }
        bindTarget(device, device->framebuffer);
    } else if (device->framebuffer) {
        if (shown) {
            copyToWindow(device); // also a frame without draws: the buffer holds the last one
            SDL_GL_SwapWindow(device->window);
        }
        bindTarget(device, device->framebuffer);
        device->lastCarriedPixels = pixels;
    } else if (device->windowKeepsFrames) {
        // The copy flushes the frame's drawing on its way.
        if (shown) {
            glXCopySubBufferMESA(glXGetCurrentDisplay(), glXGetCurrentDrawable(), 0, 0,
                                 device->width, device->height);
        }
        device->lastCarriedPixels = pixels;
    } else {
        // A pbuffer's swap does nothing, not even send the frame's drawing on
        // its way; the flush does.
        if (shown) {
            SDL_GL_SwapWindow(device->window);
        }
        glFlush();
        device->lastCarriedPixels = pixels;
    }
}

bool presentBackBuffer(GraphicsDevice* device) {
    // On a display of 55 to 65 Hz a swap that waits for the retrace paces
    // alone; otherwise the clock says when the next frame runs.
    bool byClock = device->paced && !(device->retraceWaits && keepsEveryRetrace(&device->pacing));
    ClockPlan plan{true, 0.0};
    if (byClock) {
        plan = nextFrameByClock(&device->pacing, secondsNow());
    }
    // Only a swap that waits for the retrace is held up by a frame not shown;
    // where the swap does not wait, every frame is shown as it comes.
    showFrame(device, plan.showFrame || !device->retraceWaits);
    device->path = FramePath::undecided;
    if (byClock) {
        waitUntil(plan.nextFrameAt);
    }
    if (presentHook) {
        presentHook(device);
    }
    return true;
}

void setPresentHook(PresentHook hook) {
    presentHook = hook;
}

void setKeptWindowBuffer(bool on) {
    keptWindowBuffer = on;
}

void setPresentPacing(bool on) {
    pacingOn = on;
    if (liveDevice) {
        choosePacing(liveDevice, liveDevice->interval);
    }
}

void setRefreshRateOverride(double hertz) {
    refreshRateOverride = hertz;
    if (liveDevice) {
        choosePacing(liveDevice, liveDevice->interval);
    }
}

double pacedRefreshRate(GraphicsDevice* device) {
    return device && device->paced ? pacingRefreshRate(&device->pacing) : 0;
}

long carriedPixelCount(GraphicsDevice* device) {
    return device ? device->lastCarriedPixels : 0;
}
