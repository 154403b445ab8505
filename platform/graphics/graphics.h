// The graphics service: a device on the main window with a fixed-function
// pipeline of one texture stage, vertex buffers of TexturedVertex, textures
// from picture files, scenes and presentation, and the lost-device protocol.
// Backends: gl/ (the program on the desktop: OpenGL 3.3 through SDL, and
// WebGL 2 in a browser), d3d9/ (the Windows program: Direct3D 9) and
// graphics_recording.cpp (tests: records every call and can simulate
// failures).
//
// What a backend defines: the five opaque records below, every function of
// this header, and those of graphics_hooks.h. What the program relies on:
// - The back buffer keeps what was drawn into it from frame to frame; nothing
//   clears it.
// - Draws cover in the order they are made; with alpha blending on, a pixel
//   becomes picture × alpha + what lay below × (1 − alpha).
// - present waits for the display's next refresh: it is the frame's only
//   pacing.
// - A device that reports itself lost draws nothing until resetDevice
//   succeeds; every other failure is reported by the call's result. A
//   successful reset may leave the stage, sampler and render states, the
//   transforms, the material, the stream source and the texture at their
//   defaults: the caller sets them again.
// - The first draw of a frame decides the frame's path: where that draw, with
//   the state and texture it is made with, writes opaque pixels over the
//   whole back buffer, nothing of earlier frames can show there, and the
//   backend may draw the frame straight into the window and carry over only
//   the rest (the bands along the edges where its output is translucent).
//   So a frame that means to keep earlier frames under it begins with a draw
//   that does not cover them opaquely, and no later draw of the frame changes
//   that decision.
#pragma once

#include "platform/graphics/matrix.h"
#include "platform/window/window.h"

#include <cstdint>

struct GraphicsSystem;
struct GraphicsDevice;
struct GraphicsSurface;
struct VertexBuffer;
struct Texture;

// The one vertex layout: position and texture coordinates, 20 bytes.
// u runs 0 to 1 from the texture's left edge to its right edge, v from its
// top edge to its bottom edge.
struct TexturedVertex {
    float x, y, z;
    float u, v;
};
static_assert(sizeof(TexturedVertex) == 20, "the vertex layout is five packed floats");

enum class PresentInterval : std::uint8_t {
    retrace,   // presentation waits for the display's vertical retrace
    immediate, // no wait
};

struct PresentParameters {
    int backBufferWidth = 0; // 0: the client area's size
    int backBufferHeight = 0;
    int backBufferCount = 0;
    bool windowed = false;
    bool depthBuffer = false;
    bool lockableBackBuffer = false; // it can be read back
    PresentInterval interval = PresentInterval::retrace;
};

enum class DeviceState : std::uint8_t {
    usable,
    lost,     // nothing can be done until the device can be reset
    notReset, // the device can be reset now
};

// Texture stage 0: how the colour and the alpha of a pixel are combined.
enum class StageState : std::uint8_t {
    colorOperation,
    colorArgument1,
    colorArgument2,
    alphaOperation,
    alphaArgument1,
    alphaArgument2,
};
enum StageOperation : unsigned {
    operationSelectArgument1 = 2,
    operationSelectArgument2 = 3,
    operationModulate = 4,
};
enum StageArgument : unsigned {
    argumentDiffuse = 0, // the lit vertex colour
    argumentTexture = 2,
};

enum class SamplerState : std::uint8_t {
    minFilter,
    magFilter,
    mipFilter,
    addressU,
    addressV,
};
enum TextureFilter : unsigned {
    filterNone = 0, // mip filter only: the top level alone
    filterPoint = 1,
    filterLinear = 2,
};
enum TextureAddress : unsigned {
    addressWrap = 1,
    addressMirror = 2,
    addressClamp = 3, // outside 0..1 the edge texels repeat
};

enum class RenderState : std::uint8_t {
    lighting,         // bool; on by default
    ambient,          // packed colour 0xAARRGGBB
    cullMode,         // CullMode
    alphaBlendEnable, // bool; off by default
    sourceBlend,      // BlendFactor
    destinationBlend, // BlendFactor
};
enum CullMode : unsigned {
    cullNone = 1,
    cullClockwise = 2,
    cullCounterClockwise = 3, // as seen on the screen; the default
};
enum BlendFactor : unsigned {
    blendZero = 1,
    blendOne = 2,
    blendSourceAlpha = 5,
    blendInverseSourceAlpha = 6,
};

enum class TransformKind : std::uint8_t {
    world,
    view,
    projection,
};

struct Colour {
    float r, g, b, a;
};

// With lighting on and no lights the lit colour is emissive + ambient light x
// ambient reflectance, and its alpha the diffuse alpha.
struct Material {
    Colour diffuse;
    Colour ambient;
    Colour specular;
    Colour emissive;
    float power;
};

// What a texture load reports of the picture file itself.
struct PictureInfo {
    unsigned width;
    unsigned height;
};

// Null on failure.
GraphicsSystem* createGraphicsSystem();
// Creates the device on the window. parameters is not changed.
bool createDevice(GraphicsSystem* system, WindowHandle window, const PresentParameters& parameters,
                  GraphicsDevice** device);
// Why the last createDevice failed, in words for the user (what the display's
// graphics lack); empty when the backend cannot tell.
const char* graphicsDeviceProblem();
bool getBackBuffer(GraphicsDevice* device, GraphicsSurface** surface);
DeviceState testCooperativeLevel(GraphicsDevice* device);
// Every state returns to its default; buffers and textures survive.
bool resetDevice(GraphicsDevice* device, const PresentParameters& parameters);

void setStageState(GraphicsDevice* device, StageState state, unsigned value);
void setSamplerState(GraphicsDevice* device, SamplerState state, unsigned value);
void setRenderState(GraphicsDevice* device, RenderState state, unsigned value);
void setTransform(GraphicsDevice* device, TransformKind kind, const Matrix& matrix);
void setMaterial(GraphicsDevice* device, const Material& material);

// A buffer of length bytes whose whole contents are written between lock and
// unlock; it keeps them until released.
bool createVertexBuffer(GraphicsDevice* device, unsigned length, VertexBuffer** buffer);
bool lockVertexBuffer(VertexBuffer* buffer, void** contents);
void unlockVertexBuffer(VertexBuffer* buffer);

// A texture of the picture padded to powers of two (platform/picture.h), with
// mipLevels levels: 0 for the full chain, 1 for the top level alone. info,
// when given, receives the picture's own size.
bool createTextureFromFile(GraphicsDevice* device, const char* file, unsigned mipLevels,
                           PictureInfo* info, Texture** texture);
// Why the last createTextureFromFile failed: the file is missing, cannot be
// decoded (and the decoder's reason), or is too large; for a message.
const char* textureFileProblem();

void setStreamSource(GraphicsDevice* device, VertexBuffer* buffer, unsigned stride);
void setTexture(GraphicsDevice* device, Texture* texture); // null: untextured, opaque black
void drawTriangleStrip(GraphicsDevice* device, unsigned startVertex, unsigned triangleCount);

bool beginScene(GraphicsDevice* device);
void endScene(GraphicsDevice* device);
// Shows the back buffer in the window; its contents stay for the next frame.
bool present(GraphicsDevice* device);

void releaseTexture(Texture* texture);
void releaseVertexBuffer(VertexBuffer* buffer);
void releaseSurface(GraphicsSurface* surface);
void releaseDevice(GraphicsDevice* device);
void releaseGraphicsSystem(GraphicsSystem* system);
