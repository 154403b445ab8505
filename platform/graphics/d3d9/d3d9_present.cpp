// Presentation and its pacing, and the hooks of the graphics service for the
// tests. The simulation runs one step a frame, so frames are presented 60
// times a second whatever the display's refresh rate: each frame has a due
// time, 1/60 s after the last one's (1/rate where the display runs at 55 to
// 65 Hz, one frame a retrace), and waits for it by the clock before it is
// presented, from the very first frame on. Windowed Direct3D 9 has no
// interval of two retraces or more, and under some systems (Wine on a
// virtual X display) presents do not wait for the retrace at all: the clock
// holds either way, and where presents do wait, a frame goes out on the
// first retrace at or after its due time.
#include "platform/graphics/d3d9/d3d9_device.h"
#include "platform/graphics/graphics_hooks.h"

#include <mmsystem.h>

#include <cstddef>

namespace {

constexpr int unknownRefreshRate = 60;
constexpr int stepsPerSecond = 60;

PresentHook presentHook = nullptr;
bool pacingOn = true;
int refreshRateOverride = 0;
bool timerPeriodAsked = false;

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

// The adapter's display mode's rate; 0 says the hardware's default.
int displayRefreshRate(GraphicsDevice* device) {
    if (refreshRateOverride > 0) {
        return refreshRateOverride;
    }
    D3DDISPLAYMODE mode{};
    if (SUCCEEDED(device->system->direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode)) &&
        mode.RefreshRate > 1) {
        return int(mode.RefreshRate);
    }
    return unknownRefreshRate;
}

// Between two frames' due times: a retrace where the display runs at about
// 60 Hz, else a sixtieth of a second.
std::uint64_t framePeriodTicks(const PresentClock& clock) {
    const bool nearSixty = clock.refreshRate >= 55 && clock.refreshRate <= 65;
    return clock.ticksPerSecond / std::uint64_t(nearSixty ? clock.refreshRate : stepsPerSecond);
}

} // namespace

void choosePresentClock(GraphicsDevice* device) {
    PresentClock& clock = device->clock;
    clock.refreshRate = displayRefreshRate(device);
    clock.ticksPerSecond = ticksPerSecond();
    clock.nextPresentTicks = 0;
    clock.waits = pacingOn && device->interval == PresentInterval::retrace;
    if (clock.waits && !timerPeriodAsked) {
        timeBeginPeriod(1); // the waits need millisecond timer ticks
        timerPeriodAsked = true;
    }
}

// Sleeps to the frame's due time; the schedule runs on from due time to due
// time, so that the average is exact, and a frame that comes later than one
// period starts it again from now, so that the next ones do not hurry.
void waitForDueTime(GraphicsDevice* device) {
    PresentClock& clock = device->clock;
    if (!clock.waits) {
        return;
    }
    const std::uint64_t period = framePeriodTicks(clock);
    std::uint64_t now = ticksNow();
    std::uint64_t& due = clock.nextPresentTicks;
    if (due == 0) {
        due = now; // the first frame is due at once
    }
    // A sleep may end a little early: it is checked against the clock.
    while (now < due) {
        const std::uint64_t remaining = due - now;
        Sleep(DWORD((remaining * 1000 + clock.ticksPerSecond - 1) / clock.ticksPerSecond));
        now = ticksNow();
    }
    const bool onSchedule = now <= due + period;
    due = (onSchedule ? due : now) + period;
}

bool present(GraphicsDevice* device) {
    waitForDueTime(device);
    if (device->forcedLoss) {
        return false; // a lost device presents nothing
    }
    const bool shown = SUCCEEDED(device->device->Present(nullptr, nullptr, nullptr, nullptr));
    device->frameDrawn = false;
    if (presentHook) {
        presentHook(device);
    }
    return shown;
}

void setPresentHook(PresentHook hook) {
    presentHook = hook;
}

void setPresentPacing(bool on) {
    pacingOn = on;
    if (liveDevice) {
        choosePresentClock(liveDevice);
    }
}

void setRefreshRateOverride(int hertz) {
    refreshRateOverride = hertz;
    if (liveDevice) {
        choosePresentClock(liveDevice);
    }
}

// A windowed present waits for one retrace at most.
int retracesPerPresent(GraphicsDevice* device) {
    return device && device->clock.waits ? 1 : 0;
}

// The copy swap keeps the back buffer whole: every frame starts from all of
// the last one, and there is no other path to choose.
long carriedPixelCount(GraphicsDevice* device) {
    return device ? long(device->width) * device->height : 0;
}
void setCoverAnalysis(bool) {}
void setStretchedCopies(bool) {}
void setKeptWindowBuffer(bool) {}

GraphicsDevice* currentGraphicsDevice() {
    return liveDevice;
}

void backBufferSize(GraphicsDevice* device, int* width, int* height) {
    *width = device ? device->width : 0;
    *height = device ? device->height : 0;
}

// The back buffer is lockable (the presentation parameters ask for it) and
// in the display's format, 32 bits a pixel in blue, green, red order.
bool readBackBuffer(GraphicsDevice* device, unsigned char* rgba, int width, int height) {
    if (!device || width != device->width || height != device->height) {
        return false;
    }
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(device->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface))) {
        return false;
    }
    D3DSURFACE_DESC description{};
    surface->GetDesc(&description);
    D3DLOCKED_RECT locked{};
    bool read = (description.Format == D3DFMT_X8R8G8B8 || description.Format == D3DFMT_A8R8G8B8) &&
                SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    if (read) {
        for (int y = 0; y < height; ++y) {
            const auto* in =
                static_cast<const unsigned char*>(locked.pBits) + std::ptrdiff_t(locked.Pitch) * y;
            unsigned char* out = rgba + std::size_t(width) * 4 * std::size_t(y);
            for (int x = 0; x < width; ++x, in += 4, out += 4) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = 255;
            }
        }
        surface->UnlockRect();
    }
    surface->Release();
    return read;
}
