// Private to the Direct3D 9 graphics backend: the records behind the
// service's handles and what its files share.
#pragma once

#include "platform/graphics/graphics.h"

#include "platform/graphics/graphics_cover.h"
#include "platform/graphics/graphics_fixed_state.h"
#include "platform/graphics/present_pacing.h"
#include "platform/picture.h"

#include <d3d9.h>

#include <cstdint>
#include <string>
#include <vector>

struct GraphicsSystem {
    IDirect3D9* direct3d;
};

struct GraphicsDevice {
    GraphicsSystem* system;
    IDirect3DDevice9* device;
    D3DPRESENT_PARAMETERS parameters; // as the device was made, given again to every reset
    int width, height;                // of the back buffer
    PresentInterval interval;
    PictureBudget pictureBudget; // what its textures' pictures take (picture.h)
    bool paced;                  // frames held to 60 a second (present_pacing.h), by the clock
    PresentPacing pacing;
    // The state as the caller set it (the projection before the half-pixel
    // shift), the stream and the texture, which the cover analysis reads.
    FixedState state;
    VertexBuffer* stream;
    unsigned stride;
    Texture* texture;
    bool frameDrawn; // the frame being drawn has had its first draw
    // A loss made by the test hook (d3d9_hooks.h): lost while resets
    // are still to fail, then not reset until a reset is made.
    bool forcedLoss;
    int forcedLostAnswers;
    int resetsMade;
};

struct GraphicsSurface {
    IDirect3DSurface9* surface;
};

// What is written between lock and unlock goes to the buffer on unlock, and
// stays here too: the buffer is write-only, and the cover analysis reads the
// vertices.
struct VertexBuffer {
    IDirect3DVertexBuffer9* buffer;
    std::vector<unsigned char> contents;
    void* locked; // the buffer's own memory while it is locked
};

struct Texture {
    IDirect3DTexture9* texture;
    CoverTexture cover; // its levels, sides and opaque corner
    GraphicsDevice* device;
    std::uint64_t heldBytes; // counted in the device's picture budget
};

// The device most recently made and not yet released.
extern GraphicsDevice* liveDevice;

// The hexadecimal form of a result, for messages: "0x8876086C".
std::string describeResult(HRESULT result);

// The pacing: chosen at creation, after each reset and when a test changes
// it (d3d9_present.cpp).
void choosePacing(GraphicsDevice* device);

// A frame's first draw, when it covers the whole back buffer, drawn as the
// cover analysis allows (d3d9_cover.cpp); false when it does not cover it
// and is to be drawn as it is.
bool drawCovering(GraphicsDevice* device, unsigned startVertex, unsigned triangleCount);
