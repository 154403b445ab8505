// A frame's first draw over the whole back buffer, stretched once. The
// background never changes during a run and the back buffer keeps its size,
// yet filtering a stretched picture anew costs a software rasteriser most of
// a frame; drawn once into a texture of the back buffer's size with blending
// off, the draw's output can be copied from there pixel for pixel, and
// blended exactly as the draw itself would be. The copy is made at the first
// such draw after the first present since the device was made or reset (the
// first frame is not held up by it) and made again whenever the draw differs
// from the one it was made from.
#include "platform/graphics/gl/gl_device.h"
#include "platform/graphics/graphics_hooks.h"

#include <cstring>

namespace {

bool stretchedCopies = true;

// Blending plays no part in what the program gives a pixel.
FixedState withoutBlending(const FixedState& state) {
    FixedState key = state;
    key.render[unsigned(RenderState::alphaBlendEnable)] = 0;
    key.render[unsigned(RenderState::sourceBlend)] = 0;
    key.render[unsigned(RenderState::destinationBlend)] = 0;
    return key;
}

void cornersOfDraw(const GraphicsDevice* device, unsigned startVertex, TexturedVertex corners[4]) {
    const unsigned char* contents = device->stream->contents.data();
    for (unsigned i = 0; i < 4; ++i) {
        std::memcpy(&corners[i], contents + std::size_t(startVertex + i) * device->stride,
                    sizeof corners[i]);
    }
}

bool madeFrom(const GraphicsDevice* device, unsigned startVertex) {
    const StretchedDraw& stretched = device->stretched;
    if (!stretched.picture || stretched.picture->width != device->width ||
        stretched.picture->height != device->height || stretched.source != device->texture ||
        stretched.sourceName != device->texture->name || stretched.stream != device->stream->name ||
        stretched.startVertex != startVertex) {
        return false;
    }
    TexturedVertex corners[4];
    cornersOfDraw(device, startVertex, corners);
    FixedState state = withoutBlending(device->state);
    return std::memcmp(corners, stretched.corners, sizeof corners) == 0 &&
           std::memcmp(&state, &stretched.state, sizeof state) == 0;
}

bool createPicture(GraphicsDevice* device) {
    StretchedDraw& stretched = device->stretched;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    device->sent.texture = name;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, device->width, device->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    stretched.picture = new Texture{device, name, 1, device->width, device->height, 0, 0};
    glGenFramebuffers(1, &stretched.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, stretched.framebuffer);
    device->sent.framebuffer = stretched.framebuffer;
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// The draw as it is, into the picture, with blending off so that the
// picture holds the program's own colour and alpha.
bool makeStretched(GraphicsDevice* device, unsigned startVertex) {
    StretchedDraw& stretched = device->stretched;
    if (stretched.picture && (stretched.picture->width != device->width ||
                              stretched.picture->height != device->height)) {
        deleteStretchedDraw(device);
    }
    if (!stretched.picture && !createPicture(device)) {
        deleteStretchedDraw(device);
        return false;
    }
    unsigned& blend = device->state.render[unsigned(RenderState::alphaBlendEnable)];
    const unsigned blendAsked = blend;
    const GLuint target = device->target;
    blend = 0;
    device->target = stretched.framebuffer;
    const bool drawn = applyStateForDraw(device);
    if (drawn) {
        glDrawArrays(GL_TRIANGLE_STRIP, GLint(startVertex), 4);
    }
    device->target = target;
    blend = blendAsked;
    if (!drawn) {
        stretched.source = nullptr;
        return false;
    }
    stretched.source = device->texture;
    stretched.sourceName = device->texture->name;
    stretched.stream = device->stream->name;
    stretched.startVertex = startVertex;
    cornersOfDraw(device, startVertex, stretched.corners);
    stretched.state = withoutBlending(device->state);
    return true;
}

} // namespace

bool drawStretched(GraphicsDevice* device, unsigned startVertex, const FrameCover& cover) {
    if (!stretchedCopies || !device->texture || !device->framePresented) {
        return false;
    }
    if (!madeFrom(device, startVertex) && !makeStretched(device, startVertex)) {
        return false;
    }
    StretchedDraw& stretched = device->stretched;
    Texture* texture = device->texture;
    device->texture = stretched.picture;
    stretched.copying = true;
    const bool ready = applyStateForDraw(device);
    if (ready) {
        // The same quad, so that it covers the same pixels.
        drawCovering(device, cover, GLint(startVertex), 4);
    }
    stretched.copying = false;
    device->texture = texture;
    return ready;
}

void deleteStretchedDraw(GraphicsDevice* device) {
    StretchedDraw& stretched = device->stretched;
    if (stretched.framebuffer) {
        glDeleteFramebuffers(1, &stretched.framebuffer);
        if (device->sent.framebuffer == stretched.framebuffer) {
            device->sent.framebuffer = ~0u;
        }
    }
    if (stretched.picture) {
        glDeleteTextures(1, &stretched.picture->name);
        if (device->sent.texture == stretched.picture->name) {
            device->sent.texture = ~0u;
        }
        delete stretched.picture;
    }
    stretched = StretchedDraw{};
}

void forgetStretchedSource(GraphicsDevice* device, const Texture* texture) {
    if (device->stretched.source == texture) {
        device->stretched.source = nullptr;
    }
}

void setStretchedCopies(bool on) {
    stretchedCopies = on;
}
