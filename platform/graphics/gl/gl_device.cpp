// The OpenGL graphics backend: a GL context on the window
// (gl_api.h), small shader pairs in place of the fixed pipeline, and
// a back buffer that keeps its contents between frames.
#include "platform/graphics/gl/gl_device.h"
#include "platform/graphics/graphics_hooks.h"

#include <algorithm>
#include <cstring>
#include <string>

GraphicsDevice* liveDevice = nullptr;
std::string textureProblem;

namespace {

bool coverAnalysis = true;

void backBufferDimensions(WindowHandle window, const PresentParameters& parameters, int* width,
                          int* height) {
    int clientWidth = 0, clientHeight = 0;
    clientSize(window, &clientWidth, &clientHeight);
    *width = parameters.backBufferWidth > 0 ? parameters.backBufferWidth : clientWidth;
    *height = parameters.backBufferHeight > 0 ? parameters.backBufferHeight : clientHeight;
}

void destroyDevice(GraphicsDevice* device) {
    if (device->context) {
        makeContextCurrent(device);
        deleteStretchedDraw(device);
        deleteShaderCache(&device->shaders);
        glDeleteSamplers(1, &device->sampler);
        glDeleteVertexArrays(1, &device->vertexArray);
        deleteBackBuffer(device);
        deleteContext(device);
    }
    if (liveDevice == device) {
        liveDevice = nullptr;
    }
    delete device;
}

bool ownsContext(GraphicsDevice* device) {
    return device && device == liveDevice;
}

void scissorTo(const PixelRect& rect) {
    glScissor(rect.x, rect.y, rect.width, rect.height);
}

} // namespace

// Where the output is opaque blending mixes in nothing of what lay below, so
// drawing there without it gives the same pixels without reading them; only
// the translucent bands are blended.
void drawCovering(GraphicsDevice* device, const FrameCover& cover, GLint first, GLsizei count) {
    if (!cover.unblendedInside || !device->sent.blend) {
        glDrawArrays(GL_TRIANGLE_STRIP, first, count);
        return;
    }
    glDisable(GL_BLEND);
    if (cover.bandCount == 0) {
        glDrawArrays(GL_TRIANGLE_STRIP, first, count);
        glEnable(GL_BLEND);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    scissorTo(cover.inside);
    glDrawArrays(GL_TRIANGLE_STRIP, first, count);
    glEnable(GL_BLEND);
    for (int i = 0; i < cover.bandCount; ++i) {
        scissorTo(cover.bands[i]);
        glDrawArrays(GL_TRIANGLE_STRIP, first, count);
    }
    glDisable(GL_SCISSOR_TEST);
}

namespace {

std::string deviceProblem;

} // namespace

const char* graphicsDeviceProblem() {
    return deviceProblem.c_str();
}

bool createDevice(GraphicsSystem*, WindowHandle window, const PresentParameters& parameters,
                  GraphicsDevice** result) {
    deviceProblem.clear();
    if (!window || parameters.depthBuffer) {
        return false;
    }
    int width = 0, height = 0;
    backBufferDimensions(window, parameters, &width, &height);
    if (width < 1 || height < 1) {
        deviceProblem = "the window has no client area to draw into";
        return false;
    }
    auto* device = new GraphicsDevice{};
    device->handle = window;
    if (!createContext(device)) {
        deviceProblem = contextProblem();
        destroyDevice(device);
        return false;
    }
    liveDevice = device;
    glGenVertexArrays(1, &device->vertexArray);
    glGenSamplers(1, &device->sampler);
    if (!createShaderCache(&device->shaders) || !createBackBuffer(device, width, height)) {
        deviceProblem = "OpenGL could not build the shaders or the back buffer";
        destroyDevice(device);
        return false;
    }
    setDefaultState(&device->state);
    device->interval = parameters.interval;
    choosePacing(device, parameters.interval);
    *result = device;
    return true;
}

void releaseDevice(GraphicsDevice* device) {
    destroyDevice(device);
}

bool getBackBuffer(GraphicsDevice* device, GraphicsSurface** surface) {
    *surface = new GraphicsSurface{device};
    return true;
}

void releaseSurface(GraphicsSurface* surface) {
    delete surface;
}

// A desktop context is never lost, and a reset only puts the defaults back,
// fitting the back buffer to the client area again. A browser's context can
// be: the device is lost while it is gone.
DeviceState testCooperativeLevel(GraphicsDevice* device) {
    return contextState(device);
}

namespace {

// A context that came back holds nothing: the layer's own objects, the back
// buffer and every buffer and texture are made again, these two from the
// contents and pictures they kept. The names of the lost context name
// nothing any more; deleting them only drops them.
bool remakeContextObjects(GraphicsDevice* device, int width, int height) {
    deleteShaderCache(&device->shaders);
    glDeleteSamplers(1, &device->sampler);
    glDeleteVertexArrays(1, &device->vertexArray);
    glGenVertexArrays(1, &device->vertexArray);
    glGenSamplers(1, &device->sampler);
    if (!createShaderCache(&device->shaders) || !createBackBuffer(device, width, height)) {
        return false;
    }
    for (VertexBuffer* buffer : device->buffers) {
        glDeleteBuffers(1, &buffer->name);
        glGenBuffers(1, &buffer->name);
        glBindBuffer(GL_ARRAY_BUFFER, buffer->name);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(buffer->contents.size()), buffer->contents.data(),
                     GL_STATIC_DRAW);
    }
    for (KeptTexture& kept : device->textures) {
        glDeleteTextures(1, &kept.texture->name);
        remakeTexture(&kept);
    }
    contextRemade(device);
    return true;
}

} // namespace

bool resetDevice(GraphicsDevice* device, const PresentParameters& parameters) {
    int width = 0, height = 0;
    backBufferDimensions(device->handle, parameters, &width, &height);
    if (width < 1 || height < 1) {
        return false;
    }
    const DeviceState state = contextState(device);
    if (state == DeviceState::lost) {
        return false;
    }
    // The stretched copy is made again from what the textures hold after the
    // reset. It goes first: after a lost context its names are the old
    // context's, and deleting them once new objects exist could hit one of
    // those.
    deleteStretchedDraw(device);
    if (state == DeviceState::notReset) {
        if (!remakeContextObjects(device, width, height)) {
            return false;
        }
    } else if ((width != device->width || height != device->height) &&
               !createBackBuffer(device, width, height)) {
        return false;
    }
    device->framePresented = false;
    setDefaultState(&device->state);
    forgetSentState(device);
    device->stream = nullptr;
    device->texture = nullptr;
    device->interval = parameters.interval;
    choosePacing(device, parameters.interval);
    return true;
}

void setStageState(GraphicsDevice* device, StageState state, unsigned value) {
    device->state.stage[unsigned(state)] = value;
}

void setSamplerState(GraphicsDevice* device, SamplerState state, unsigned value) {
    device->state.sampler[unsigned(state)] = value;
}

void setRenderState(GraphicsDevice* device, RenderState state, unsigned value) {
    device->state.render[unsigned(state)] = value;
}

void setTransform(GraphicsDevice* device, TransformKind kind, const Matrix& matrix) {
    device->state.transforms[unsigned(kind)] = matrix;
}

void setMaterial(GraphicsDevice* device, const Material& material) {
    device->state.material = material;
}

bool createVertexBuffer(GraphicsDevice* device, unsigned length, VertexBuffer** result) {
    if (!ownsContext(device) || length == 0) {
        return false;
    }
    auto* buffer = new VertexBuffer{device, 0, std::vector<unsigned char>(length, 0)};
    device->buffers.push_back(buffer);
    glGenBuffers(1, &buffer->name);
    glBindBuffer(GL_ARRAY_BUFFER, buffer->name);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(length), buffer->contents.data(), GL_STATIC_DRAW);
    *result = buffer;
    return true;
}

bool lockVertexBuffer(VertexBuffer* buffer, void** contents) {
    *contents = buffer->contents.data();
    return true;
}

void unlockVertexBuffer(VertexBuffer* buffer) {
    if (!ownsContext(buffer->device)) {
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer->name);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(buffer->contents.size()),
                    buffer->contents.data());
}

void releaseVertexBuffer(VertexBuffer* buffer) {
    if (ownsContext(buffer->device)) {
        GraphicsDevice* device = buffer->device;
        glDeleteBuffers(1, &buffer->name);
        device->buffers.erase(std::remove(device->buffers.begin(), device->buffers.end(), buffer),
                              device->buffers.end());
        if (device->stream == buffer) {
            device->stream = nullptr;
        }
        // GL detaches a deleted buffer from the vertex layout, and may hand
        // its name out again.
        if (device->sent.vertexSource == buffer->name) {
            device->sent.vertexSource = ~0u;
        }
    }
    delete buffer;
}

bool createTextureFromFile(GraphicsDevice* device, const char* file, unsigned mipLevels,
                           PictureInfo* info, Texture** result) {
    if (!ownsContext(device)) {
        textureProblem = "no graphics device to load it into";
        return false;
    }
    return loadTexture(device, file, mipLevels, info, result);
}

const char* textureFileProblem() {
    return textureProblem.c_str();
}

void releaseTexture(Texture* texture) {
    // A texture shared by loads of one file lives until its last user lets go.
    if (--texture->users > 0) {
        return;
    }
    if (ownsContext(texture->device)) {
        GraphicsDevice* device = texture->device;
        glDeleteTextures(1, &texture->name);
        for (const KeptTexture& kept : device->textures) {
            if (kept.texture == texture) {
                givePictureBytesBack(&device->pictureBudget, kept.heldBytes);
            }
        }
        device->textures.erase(
            std::remove_if(device->textures.begin(), device->textures.end(),
                           [texture](const KeptTexture& kept) { return kept.texture == texture; }),
            device->textures.end());
        forgetStretchedSource(device, texture);
        if (device->texture == texture) {
            device->texture = nullptr;
        }
        // A deleted texture is unbound, and its name may come back.
        if (device->sent.texture == texture->name) {
            device->sent.texture = ~0u;
        }
    }
    delete texture;
}

void setStreamSource(GraphicsDevice* device, VertexBuffer* buffer, unsigned stride) {
    device->stream = buffer;
    device->stride = stride;
}

void setTexture(GraphicsDevice* device, Texture* texture) {
    device->texture = texture;
}

void drawTriangleStrip(GraphicsDevice* device, unsigned startVertex, unsigned triangleCount) {
    if (!ownsContext(device) || !device->stream || device->stride < sizeof(TexturedVertex) ||
        triangleCount == 0) {
        return;
    }
    std::size_t vertexCount = std::size_t(triangleCount) + 2;
    std::size_t lastVertexEnd =
        (startVertex + vertexCount - 1) * device->stride + sizeof(TexturedVertex);
    if (lastVertexEnd > device->stream->contents.size()) {
        return; // past the buffer's end
    }
    // The frame's first draw decides where the frame goes: nothing else can
    // make earlier frames unseen.
    FrameCover cover{};
    bool firstOfFrame = device->path == FramePath::undecided;
    bool covers =
        firstOfFrame && coverAnalysis && coverOfDraw(device, startVertex, triangleCount, &cover);
    if (firstOfFrame && programForDraw(device)) {
        chooseFramePath(device, covers ? &cover : nullptr);
    }
    if (covers && drawStretched(device, startVertex, cover)) {
        return;
    }
    if (!applyStateForDraw(device)) {
        return;
    }
    if (covers) {
        drawCovering(device, cover, GLint(startVertex), GLsizei(vertexCount));
    } else {
        glDrawArrays(GL_TRIANGLE_STRIP, GLint(startVertex), GLsizei(vertexCount));
    }
}

bool beginScene(GraphicsDevice* device) {
    if (device->inScene) {
        return false;
    }
    device->inScene = true;
    return true;
}

void endScene(GraphicsDevice* device) {
    device->inScene = false;
}

bool present(GraphicsDevice* device) {
    if (!ownsContext(device)) {
        return false;
    }
    bool presented = presentBackBuffer(device);
    device->framePresented = true;
    return presented;
}

void setCoverAnalysis(bool on) {
    coverAnalysis = on;
}

GraphicsDevice* currentGraphicsDevice() {
    return liveDevice;
}

void backBufferSize(GraphicsDevice* device, int* width, int* height) {
    *width = device ? device->width : 0;
    *height = device ? device->height : 0;
}

bool readBackBuffer(GraphicsDevice* device, unsigned char* rgba, int width, int height) {
    if (!ownsContext(device) || width != device->width || height != device->height) {
        return false;
    }
    std::size_t row = std::size_t(width) * 4;
    std::vector<unsigned char> flipped(row * std::size_t(height));
    if (!readBackBufferRows(device, flipped.data())) {
        return false;
    }
    // GL rows run bottom up; the copy goes top row first, and the back buffer
    // has no alpha of its own to show.
    for (int y = 0; y < height; ++y) {
        std::memcpy(rgba + row * std::size_t(y), &flipped[row * std::size_t(height - 1 - y)], row);
    }
    for (std::size_t i = 3; i < row * std::size_t(height); i += 4) {
        rgba[i] = 255;
    }
    return true;
}
