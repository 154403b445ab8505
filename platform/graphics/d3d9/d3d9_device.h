// Private to the Direct3D 9 graphics backend: the records behind the
// service's handles and what its files share.
#pragma once

#include "platform/graphics/graphics.h"

#include <d3d9.h>

#include <cstdint>
#include <string>

struct GraphicsSystem {
    IDirect3D9* direct3d;
};

// When presents are due: the pacing of the frame loop (d3d9_present.cpp).
struct PresentClock {
    int refreshRate;                // of the display mode, Hz (or the test's override)
    std::uint64_t ticksPerSecond;   // of the performance counter
    std::uint64_t nextPresentTicks; // 0 before the first present
    bool waits;                     // present waits by the clock (a retrace interval was asked)
};

struct GraphicsDevice {
    GraphicsSystem* system;
    IDirect3DDevice9* device;
    D3DPRESENT_PARAMETERS parameters; // as the device was made, given again to every reset
    int width, height;                // of the back buffer
    PresentInterval interval;
    PresentClock clock;
    Matrix projection; // as the caller set it, before the half-pixel shift
    // A loss made by the test hook (d3d9_hooks.h): lost while resets
    // are still to fail, then not reset until a reset is made.
    bool forcedLoss;
    int forcedLostAnswers;
    int resetsMade;
};

struct GraphicsSurface {
    IDirect3DSurface9* surface;
};

struct VertexBuffer {
    IDirect3DVertexBuffer9* buffer;
};

struct Texture {
    IDirect3DTexture9* texture;
};

// The device most recently made and not yet released.
extern GraphicsDevice* liveDevice;

// The hexadecimal form of a result, for messages: "0x8876086C".
std::string describeResult(HRESULT result);

// The pacing: chosen at creation and after each reset, applied after each
// present.
void choosePresentClock(GraphicsDevice* device);
void waitForDueTime(GraphicsDevice* device);
// Called by present after each frame that reached the window.
void framePresented(GraphicsDevice* device);
