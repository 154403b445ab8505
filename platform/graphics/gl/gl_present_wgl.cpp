// The back buffer and its presentation on Windows: a persistent offscreen
// framebuffer (a swap leaves the window's back buffer undefined), copied into
// the window and swapped on every present, and the frames held to 60 a
// second on any display (present_pacing.h). The retrace wait is asked for
// with a swap interval of 1, but not trusted: some systems accept it and
// then swap at once (Wine on a virtual X display). When a run of presents
// comes in clearly faster than the display's refresh rate, the clock paces
// the frames instead.
#include "platform/graphics/gl/gl_device.h"
#include "platform/graphics/graphics_hooks.h"

#include <windows.h>

#include <GL/wglext.h>
#include <mmsystem.h>

#include <chrono>
#include <thread>

namespace {

constexpr double unknownRefreshRate = 60;
// Presents watched at a time: when this many took clearly less than as many
// refresh periods, the swaps do not wait for the retrace.
constexpr int presentsWatched = 30;
constexpr double waitingShare = 0.9;

PresentHook presentHook = nullptr;
bool pacingOn = true;
int presentsSeen = 0;
std::uint64_t watchStartTicks = 0;

std::uint64_t ticksNow() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return std::uint64_t(now.QuadPart);
}

std::uint64_t ticksPerSecond() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return std::uint64_t(frequency.QuadPart);
}

double refreshRateOverride = 0;

// The display mode's refresh rate, in Hz; 0 where it does not say.
double refreshRate() {
    if (refreshRateOverride > 0) {
        return refreshRateOverride;
    }
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode) &&
        mode.dmDisplayFrequency > 1) { // 0 or 1 when the hardware's default
        return double(mode.dmDisplayFrequency);
    }
    return 0;
}

double secondsNow() {
    return double(ticksNow()) / double(ticksPerSecond());
}

// The sleeps of the clock's pacing need millisecond timer ticks, asked for
// once, when first needed.
void waitUntil(double seconds) {
    static bool fineTicks = false;
    if (!fineTicks) {
        timeBeginPeriod(1);
        fineTicks = true;
    }
    double left = seconds - secondsNow();
    if (left > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(left));
    }
}

void windowSize(GraphicsDevice* device, int* width, int* height) {
    RECT client{};
    GetClientRect(WindowFromDC(device->window), &client);
    *width = client.right - client.left;
    *height = client.bottom - client.top;
}

// The buffer copied to the window, stretched where their sizes differ.
void copyToWindow(GraphicsDevice* device) {
    int windowWidth = 0, windowHeight = 0;
    windowSize(device, &windowWidth, &windowHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, device->framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    bool sameSize = windowWidth == device->width && windowHeight == device->height;
    glBlitFramebuffer(0, 0, device->width, device->height, 0, 0, windowWidth, windowHeight,
                      GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, device->framebuffer);
    device->sent.framebuffer = device->framebuffer;
}

// Times the presents in runs of presentsWatched: a run that came in well
// under as many refresh periods was not held to the retrace, and the clock
// paces from then on. (A slow frame only makes a run longer, so it never
// switches the pacing on by mistake.)
void watchSwapWaits(GraphicsDevice* device) {
    const std::uint64_t now = ticksNow();
    if (presentsSeen == 0) {
        watchStartTicks = now;
    }
    if (++presentsSeen <= presentsWatched) {
        return;
    }
    double rate = pacingRefreshRate(&device->pacing);
    const double expected = presentsWatched / (rate > 0 ? rate : unknownRefreshRate);
    const double taken = double(now - watchStartTicks) / double(ticksPerSecond());
    presentsSeen = 0;
    if (taken < waitingShare * expected) {
        device->retraceWaits = false;
    }
}

} // namespace

bool createBackBuffer(GraphicsDevice* device, int width, int height) {
    deleteBackBuffer(device);
    glGenFramebuffers(1, &device->framebuffer);
    glGenRenderbuffers(1, &device->colourBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, device->colourBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, device->framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              device->colourBuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        deleteBackBuffer(device);
        return false;
    }
    device->sent.framebuffer = device->framebuffer;
    device->target = device->framebuffer;
    device->width = width;
    device->height = height;
    device->windowTakesFrames = false;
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
    auto swapInterval = reinterpret_cast<PFNWGLSWAPINTERVALEXTPROC>(
        reinterpret_cast<void (*)()>(wglGetProcAddress("wglSwapIntervalEXT")));
    bool retraceAsked = swapInterval && swapInterval(device->paced ? 1 : 0);
    // Without the call the clock paces at once; with it, only once the swaps
    // are seen not to wait.
    device->retraceWaits = device->paced && retraceAsked;
    startPresentPacing(&device->pacing, refreshRate());
    presentsSeen = 0;
    watchStartTicks = 0;
}

// Everything is drawn into the persistent buffer.
void chooseFramePath(GraphicsDevice* device, const FrameCover*) {
    device->path = FramePath::buffer;
    if (device->sent.framebuffer != device->framebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, device->framebuffer);
        device->sent.framebuffer = device->framebuffer;
    }
    device->target = device->framebuffer;
}

bool readBackBufferRows(GraphicsDevice* device, unsigned char* rgba) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, device->framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, device->width, device->height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return true;
}

bool presentBackBuffer(GraphicsDevice* device) {
    // On a display of 55 to 65 Hz a swap that waits for the retrace paces
    // alone; otherwise the clock says when the next frame runs. A frame not
    // shown (the next one runs on the same retrace) stays in the buffer under
    // the next one.
    const bool swapPaces = device->retraceWaits && keepsEveryRetrace(&device->pacing);
    const bool byClock = device->paced && !swapPaces;
    ClockPlan plan{true, 0.0};
    if (byClock) {
        plan = nextFrameByClock(&device->pacing, secondsNow());
    }
    if (plan.showFrame) {
        if (device->framebuffer) {
            copyToWindow(device);
        }
        SwapBuffers(device->window);
    }
    device->path = FramePath::undecided;
    device->lastCarriedPixels = long(device->width) * device->height;
    if (byClock) {
        waitUntil(plan.nextFrameAt);
    } else if (swapPaces) {
        watchSwapWaits(device);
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

long carriedPixelCount(GraphicsDevice* device) {
    return device ? device->lastCarriedPixels : 0;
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
