// Presentation and its pacing, and the hooks of the graphics service for the
// tests. Frames are held to 60 a second on any display by the one pacing
// rule (present_pacing.h), by the clock from the very first frame: windowed
// Direct3D 9 has no interval of two retraces or more, and under some systems
// (Wine on a virtual X display) presents do not wait for the retrace at all.
// Where they do, a frame the clock lets go is shown on the first retrace at
// or after its due time.
#include "platform/graphics/d3d9/d3d9_device.h"
#include "platform/graphics/graphics_hooks.h"

#include <mmsystem.h>

#include <cstddef>

namespace {

constexpr double unknownRefreshRate = 60;

PresentHook presentHook = nullptr;
bool pacingOn = true;
double refreshRateOverride = 0;

double secondsNow() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return double(now.QuadPart) / double(frequency.QuadPart);
}

// Sleeps until then; a sleep may end a little early, so it is checked against
// the clock. The sleeps need millisecond timer ticks, asked for once.
void waitUntil(double then) {
    static bool fineTicks = false;
    if (!fineTicks) {
        timeBeginPeriod(1);
        fineTicks = true;
    }
    for (double left = then - secondsNow(); left > 0; left = then - secondsNow()) {
        Sleep(DWORD(left * 1000.0) + 1);
    }
}

// The adapter's display mode's rate. Where it gives none (0 or 1, the
// hardware's default), the desktop's display settings are asked; where they
// do not know either (Wine on a virtual X display), the display is taken for
// a 60 Hz one, the most common rate, so that frames are shown one a retrace
// rather than caught up unseen whenever one comes late.
double displayRefreshRate(GraphicsDevice* device) {
    if (refreshRateOverride > 0) {
        return refreshRateOverride;
    }
    D3DDISPLAYMODE mode{};
    if (SUCCEEDED(device->system->direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode)) &&
        mode.RefreshRate > 1) {
        return double(mode.RefreshRate);
    }
    DEVMODEW settings{};
    settings.dmSize = sizeof settings;
    if (EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &settings) &&
        settings.dmDisplayFrequency > 1) {
        return double(settings.dmDisplayFrequency);
    }
    return unknownRefreshRate;
}

} // namespace

void choosePacing(GraphicsDevice* device) {
    device->paced = pacingOn && device->interval == PresentInterval::retrace;
    startPresentPacing(&device->pacing, displayRefreshRate(device));
}

// The frame just drawn is shown unless the next one runs on the same retrace;
// then the next frame waits for its time. A lost device shows nothing, but
// its frames keep the pace.
bool present(GraphicsDevice* device) {
    ClockPlan plan{true, 0.0};
    if (device->paced) {
        plan = nextFrameByClock(&device->pacing, secondsNow());
    }
    const bool show = plan.showFrame && !device->forcedLoss;
    const bool shown =
        show && SUCCEEDED(device->device->Present(nullptr, nullptr, nullptr, nullptr));
    device->frameDrawn = false;
    if (device->paced) {
        waitUntil(plan.nextFrameAt);
    }
    if (show && presentHook) {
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
        choosePacing(liveDevice);
    }
}

void setRefreshRateOverride(double hertz) {
    refreshRateOverride = hertz;
    if (liveDevice) {
        choosePacing(liveDevice);
    }
}

double pacedRefreshRate(GraphicsDevice* device) {
    return device && device->paced ? pacingRefreshRate(&device->pacing) : 0;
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
