// The back buffer and its presentation: the window's own colour buffer where
// it keeps its contents, else an offscreen framebuffer copied to the window;
// and the pacing that keeps frames to the display's refresh rate.
#include "platform/graphics_gl_device.h"
#include "platform/graphics_hooks.h"

#include <epoxy/egl.h>

#include <cstring>

namespace {

constexpr int unknownRefreshRate = 60;

PresentHook presentHook = nullptr;
bool pacingOn = true;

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

std::uint64_t refreshPeriod(SDL_Window* window) {
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(window);
    int rate = 0;
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) {
        rate = mode.refresh_rate;
    }
    if (rate <= 0) {
        rate = unknownRefreshRate;
    }
    return SDL_GetPerformanceFrequency() / std::uint64_t(rate);
}

// Presents no sooner than one refresh period after the previous present,
// keeping the cadence when a frame was only a little late.
void waitOutRefreshPeriod(GraphicsDevice* device) {
    std::uint64_t now = SDL_GetPerformanceCounter();
    std::uint64_t& next = device->nextPresentTicks;
    if (now < next) {
        std::uint64_t milliseconds = (next - now) * 1000 / SDL_GetPerformanceFrequency();
        if (milliseconds > 0) {
            SDL_Delay(Uint32(milliseconds));
        }
        while (SDL_GetPerformanceCounter() < next) {
        }
        now = next;
    }
    bool onCadence = next != 0 && now <= next + device->refreshPeriodTicks;
    next = (onCadence ? next : now) + device->refreshPeriodTicks;
}

} // namespace

bool createBackBuffer(GraphicsDevice* device, int width, int height) {
    deleteBackBuffer(device);
    if (windowCanBeBackBuffer(width, height)) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else if (!createOffscreenFramebuffer(device, width, height)) {
        deleteBackBuffer(device);
        return false;
    }
    device->sent.framebuffer = device->framebuffer;
    device->width = width;
    device->height = height;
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
    bool wantRetrace = pacingOn && interval == PresentInterval::retrace;
    bool retraceGiven = SDL_GL_SetSwapInterval(wantRetrace ? 1 : 0) == 0 && !virtualDisplay();
    device->selfPaced = wantRetrace && !retraceGiven;
    device->refreshPeriodTicks = refreshPeriod(device->window);
    device->nextPresentTicks = 0;
}

void copyToWindow(GraphicsDevice* device) {
    int windowWidth = 0, windowHeight = 0;
    SDL_GL_GetDrawableSize(device->window, &windowWidth, &windowHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, device->framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    bool sameSize = windowWidth == device->width && windowHeight == device->height;
    glBlitFramebuffer(0, 0, device->width, device->height, 0, 0, windowWidth, windowHeight,
                      GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
}

bool presentBackBuffer(GraphicsDevice* device) {
    if (device->framebuffer) {
        copyToWindow(device);
        SDL_GL_SwapWindow(device->window);
        glBindFramebuffer(GL_FRAMEBUFFER, device->framebuffer);
    } else {
        // A pbuffer's swap does nothing, not even send the frame's drawing on
        // its way; the flush does.
        SDL_GL_SwapWindow(device->window);
        glFlush();
    }
    if (device->selfPaced) {
        waitOutRefreshPeriod(device);
    }
    if (presentHook) {
        presentHook(device);
    }
    return true;
}

void setPresentHook(PresentHook hook) {
    presentHook = hook;
}

void setPresentPacing(bool on) {
    pacingOn = on;
    if (liveDevice) {
        choosePacing(liveDevice, liveDevice->interval);
    }
}
