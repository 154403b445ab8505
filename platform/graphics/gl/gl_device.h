// Private to the OpenGL graphics backend: the records behind the service's
// handles and the helpers its files share.
#pragma once

#include "platform/graphics/graphics.h"

#include "platform/graphics/gl/gl_api.h"
#include "platform/graphics/graphics_cover.h"
#include "platform/graphics/graphics_fixed_state.h"
#include "platform/graphics/present_pacing.h"
#include "platform/picture.h"

#include <cstdint>
#include <string>
#include <vector>

struct GraphicsSystem {
    bool startedVideo; // SDL video was started here and is stopped on release
};

// One linked program for one combination of the stage states, with the
// uniforms it was last sent: a program keeps its uniforms between draws.
struct ShaderProgram {
    GLuint program;
    GLint transform;
    GLint litColour;
    bool uniformsSent;
    Matrix sentTransform;
    Colour sentLitColour;
};

// Two operations (colour, alpha) of three kinds over two arguments of two
// kinds each, textured or not, lit white or not: every combination has its
// own slot.
constexpr unsigned shaderCombinationCount = 3 * 2 * 2 * 3 * 2 * 2 * 2 * 2;

// The programs are built on first use, so a frame compiles only the
// combinations it draws with.
struct ShaderCache {
    GLuint vertexShader;
    ShaderProgram programs[shaderCombinationCount];
    // Copies the stretched picture (StretchedDraw) pixel for pixel.
    ShaderProgram stretchedCopy;
};

// What the GL context was last told outside the programs, so that a draw
// sends only what differs. When known is false nothing is assumed.
struct SentState {
    bool known;
    GLuint framebuffer;
    int viewportWidth, viewportHeight;
    GLuint vertexSource; // the buffer the vertex layout reads, and its stride
    unsigned stride;
    GLuint program;
    GLuint texture;
    GLint minFilter, magFilter, wrapS, wrapT;
    bool cull;
    GLenum cullFace;
    bool blend;
    GLenum sourceBlend, destinationBlend;
};

// Where the frame being drawn goes. Undecided until its first draw shows
// what of the last frame can show through it.
enum class FramePath : std::uint8_t {
    undecided,
    window, // the window's colour buffer, with what shows through carried over
    buffer, // the persistent buffer, copied to the window on present
};

// A frame's first draw over the whole back buffer, drawn once into a texture
// of the back buffer's size with blending off: what the draw's program gives
// each pixel, colour and alpha. Later frames that start with the same draw
// copy it from there pixel for pixel, which gives the same pixels without
// filtering a stretched picture again. What it was made from is kept, so
// that any change is seen and it is drawn again.
struct StretchedDraw {
    GLuint framebuffer;
    Texture* picture; // its texture; null until made
    const Texture* source;
    GLuint sourceName;
    GLuint stream;
    unsigned startVertex;
    TexturedVertex corners[4];
    FixedState state; // with the blend states left out
    bool copying;     // the draw being made copies it
};

// A texture made from a picture file, with the padded picture where the
// context can be lost, so that the texture can be made again.
struct KeptTexture {
    Texture* texture = nullptr;
    PaddedPicture picture;
    // A file loaded again with the same mipmap levels shares the texture.
    std::string file;
    unsigned mipLevels = 0;
    PictureInfo info{};
    std::uint64_t heldBytes = 0; // counted in the device's picture budget
};

struct GraphicsDevice {
    WindowHandle handle;
    GlWindow window;
    GlContext context;
    // The back buffer, which nothing clears, so what a frame leaves stays
    // under the next one: the window's own colour buffer where the window
    // keeps it between presents (framebuffer 0), else a persistent offscreen
    // framebuffer. Where the window matches that buffer frames are drawn into
    // the window, and the buffer carries over only the pixels that can show
    // through the next frame's first draw: none when it overwrites them all.
    GLuint framebuffer;
    GLuint colourBuffer;
    int width;
    int height;
    bool windowTakesFrames; // the window's channels are the buffer's
    FramePath path;
    GLuint target;        // the framebuffer this frame draws into
    PixelRect carried[4]; // into the window at the frame's first draw, back on present
    int carriedCount;
    bool bufferHoldsLastFrame; // whole
    long lastCarriedPixels;    // how many the frame presented last started from
    // Where the window keeps its back buffer between presents: frames are
    // drawn straight into it and nothing is carried over (framebuffer is 0).
    bool windowKeepsFrames;
    StretchedDraw stretched;
    bool framePresented; // since the device was made or last reset
    ShaderCache shaders;
    GLuint vertexArray;
    GLuint sampler;
    FixedState state;
    SentState sent;
    VertexBuffer* stream;
    unsigned stride;
    Texture* texture;
    bool inScene;
    PresentInterval interval;
    // Frames held to 60 a second (present_pacing.h) when the interval asks
    // for the retrace and the pacing is on.
    bool paced;
    // The swap waits for the retrace: on a display of 55 to 65 Hz it paces
    // alone. Otherwise present waits by the clock.
    bool retraceWaits;
    PresentPacing pacing;
    // Every live buffer and texture, made again from what they keep when a
    // lost context comes back.
    std::vector<VertexBuffer*> buffers;
    std::vector<KeptTexture> textures;
    // What the pictures of those textures take together.
    PictureBudget pictureBudget;
};

struct GraphicsSurface {
    GraphicsDevice* device;
};

struct VertexBuffer {
    GraphicsDevice* device;
    GLuint name;
    std::vector<unsigned char> contents; // written while locked, uploaded on unlock
};

struct Texture {
    GraphicsDevice* device;
    GLuint name;
    int levels;        // of the mipmap chain; with one the mip filter plays no part
    int width, height; // of the top level
    // Every texel of the top level's opaqueWidth x opaqueHeight corner (top
    // left) is opaque; the rest may not be. The picture's own size when the
    // picture is opaque, else 0 x 0.
    int opaqueWidth, opaqueHeight;
    int users = 1; // each load of its file, until as many releases
};

// The context on the device's window (device->handle): made current by
// createContext, which fills window and context, or false. The window
// system's part of the backend: gl_context_sdl.cpp on the desktop,
// gl_context_web.cpp in the browser.
bool createContext(GraphicsDevice* device);
// Why the last createContext failed, for the user.
const char* contextProblem();
void makeContextCurrent(GraphicsDevice* device);
void deleteContext(GraphicsDevice* device);
// Whether the context can be taken away (a browser may take a page's WebGL
// context at any time), and its state: lost while it is gone, notReset once
// it is back and everything in it must be made again, until
// contextRemade says that it has been.
bool contextCanBeLost();
DeviceState contextState(GraphicsDevice* device);
void contextRemade(GraphicsDevice* device);

// The device whose context is current, or null; resources of any other device
// are freed without GL calls.
extern GraphicsDevice* liveDevice;
extern std::string textureProblem; // why the last texture file was refused

// The cover analysis (graphics_cover.h) of the draw the device would make.
bool coverOfDraw(const GraphicsDevice* device, unsigned startVertex, unsigned triangleCount,
                 FrameCover* cover);

// The frame's first draw, when it covers the back buffer (cover), from its
// stretched copy, made or made again first when the draw differs from the
// one it was made from; false when that cannot be done, and the draw is to
// be made as it is.
bool drawStretched(GraphicsDevice* device, unsigned startVertex, const FrameCover& cover);
// A draw over the whole back buffer as the cover analysis allows: unblended
// where its output is opaque, blended in the bands.
void drawCovering(GraphicsDevice* device, const FrameCover& cover, GLint first, GLsizei count);
void deleteStretchedDraw(GraphicsDevice* device);
// Forgets the stretched copy if it was made from texture.
void forgetStretchedSource(GraphicsDevice* device, const Texture* texture);

bool createShaderCache(ShaderCache* cache);
void deleteShaderCache(ShaderCache* cache);
// The program for the device's stage states and texture, built if it is the
// first draw with them; null when it does not build.
ShaderProgram* programForDraw(GraphicsDevice* device);

// Sends what the next draw needs and the context does not have yet; false
// when there is no program to draw with.
bool applyStateForDraw(GraphicsDevice* device);
// Forgets what was sent, so that the next draw sends everything.
void forgetSentState(GraphicsDevice* device);

// Loads the picture file with mipLevels levels (0: the full chain).
bool loadTexture(GraphicsDevice* device, const char* file, unsigned mipLevels, PictureInfo* info,
                 Texture** texture);
// Makes the texture again in a context that came back, from its kept picture.
void remakeTexture(KeptTexture* kept);

// The back buffer and its presentation, each platform's own:
// gl_present_sdl.cpp, gl_present_web.cpp.
bool createBackBuffer(GraphicsDevice* device, int width, int height);
void deleteBackBuffer(GraphicsDevice* device);
// Turns the retrace wait on or off as pacing and the parameters ask.
void choosePacing(GraphicsDevice* device, PresentInterval interval);
bool presentBackBuffer(GraphicsDevice* device);
// At a frame's first draw: picks where the frame goes (cover is null when the
// draw does not cover the back buffer) and binds that framebuffer.
void chooseFramePath(GraphicsDevice* device, const FrameCover* cover);
// The picture the back buffer holds now, 4 bytes a pixel, bottom row first;
// false when the window had the last frame and the buffer kept only part.
bool readBackBufferRows(GraphicsDevice* device, unsigned char* rgba);
