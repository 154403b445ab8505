// Loading the fixed state into GL before a draw. Callers set every state
// before every sprite although almost nothing changes between sprites, and
// each state GL is sent costs a software driver a revalidation; so the last
// value sent is kept and only a difference goes to GL.
#include "platform/graphics/gl/gl_device.h"

#include <algorithm>
#include <cstring>

namespace {

// A texture of one level looks the same with or without a mip filter, and
// without one the rasteriser need not work out a level per pixel.
GLint minFilter(unsigned filter, unsigned mipFilter, int levels) {
    bool linear = filter == filterLinear;
    switch (levels > 1 ? mipFilter : filterNone) {
    case filterPoint:
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case filterLinear:
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    default:
        return linear ? GL_LINEAR : GL_NEAREST;
    }
}

GLint wrapMode(unsigned address) {
    switch (address) {
    case addressClamp:
        return GL_CLAMP_TO_EDGE;
    case addressMirror:
        return GL_MIRRORED_REPEAT;
    default:
        return GL_REPEAT;
    }
}

GLenum blendFactor(unsigned factor) {
    switch (factor) {
    case blendZero:
        return GL_ZERO;
    case blendSourceAlpha:
        return GL_SRC_ALPHA;
    case blendInverseSourceAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    default:
        return GL_ONE;
    }
}

void sendSamplerParameter(GLuint sampler, GLenum parameter, GLint value, GLint* sent) {
    if (*sent != value) {
        glSamplerParameteri(sampler, parameter, value);
        *sent = value;
    }
}

void sendTarget(GraphicsDevice* device) {
    SentState& sent = device->sent;
    if (sent.framebuffer != device->target) {
        glBindFramebuffer(GL_FRAMEBUFFER, device->target);
        sent.framebuffer = device->target;
    }
    if (sent.viewportWidth != device->width || sent.viewportHeight != device->height) {
        glViewport(0, 0, device->width, device->height);
        sent.viewportWidth = device->width;
        sent.viewportHeight = device->height;
    }
}

void sendVertexLayout(GraphicsDevice* device) {
    SentState& sent = device->sent;
    if (sent.vertexSource == device->stream->name && sent.stride == device->stride) {
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, device->stream->name);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, GLsizei(device->stride), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, GLsizei(device->stride),
                          reinterpret_cast<const void*>(offsetof(TexturedVertex, u)));
    sent.vertexSource = device->stream->name;
    sent.stride = device->stride;
}

void sendUniforms(const FixedState& state, ShaderProgram* shader) {
    Matrix transform;
    drawTransform(state, &transform);
    if (!shader->uniformsSent ||
        std::memcmp(&transform, &shader->sentTransform, sizeof transform) != 0) {
        // Row-major rows of the row-vector convention are the columns GL
        // reads, so the shader's column-vector product applies the same
        // transform.
        glUniformMatrix4fv(shader->transform, 1, GL_FALSE, &transform.m[0][0]);
        shader->sentTransform = transform;
    }
    Colour lit = litColourOf(state);
    if (!shader->uniformsSent || std::memcmp(&lit, &shader->sentLitColour, sizeof lit) != 0) {
        glUniform4f(shader->litColour, lit.r, lit.g, lit.b, lit.a);
        shader->sentLitColour = lit;
    }
    shader->uniformsSent = true;
}

void sendTexture(GraphicsDevice* device) {
    SentState& sent = device->sent;
    const Texture* texture = device->texture;
    GLuint name = texture ? texture->name : 0;
    if (sent.texture != name) {
        glBindTexture(GL_TEXTURE_2D, name);
        sent.texture = name;
    }
    const unsigned* states = device->state.sampler;
    GLuint sampler = device->sampler;
    // A stretched copy is read texel for pixel: nearest, whatever was asked.
    const bool copying = device->stretched.copying;
    sendSamplerParameter(sampler, GL_TEXTURE_MIN_FILTER,
                         copying ? GL_NEAREST
                                 : minFilter(states[unsigned(SamplerState::minFilter)],
                                             states[unsigned(SamplerState::mipFilter)],
                                             texture ? texture->levels : 1),
                         &sent.minFilter);
    sendSamplerParameter(sampler, GL_TEXTURE_MAG_FILTER,
                         !copying && states[unsigned(SamplerState::magFilter)] == filterLinear
                             ? GL_LINEAR
                             : GL_NEAREST,
                         &sent.magFilter);
    sendSamplerParameter(sampler, GL_TEXTURE_WRAP_S,
                         copying ? GL_CLAMP_TO_EDGE
                                 : wrapMode(states[unsigned(SamplerState::addressU)]),
                         &sent.wrapS);
    sendSamplerParameter(sampler, GL_TEXTURE_WRAP_T,
                         copying ? GL_CLAMP_TO_EDGE
                                 : wrapMode(states[unsigned(SamplerState::addressV)]),
                         &sent.wrapT);
}

void sendCulling(SentState& sent, unsigned mode) {
    bool cull = mode == cullClockwise || mode == cullCounterClockwise;
    if (sent.cull != cull) {
        if (cull) {
            glEnable(GL_CULL_FACE);
        } else {
            glDisable(GL_CULL_FACE);
        }
        sent.cull = cull;
    }
    // The back buffer keeps GL's orientation with y up on the screen, so a
    // turn GL calls counter-clockwise (the front face) is counter-clockwise
    // as seen.
    GLenum face = mode == cullCounterClockwise ? GL_FRONT : GL_BACK;
    if (cull && sent.cullFace != face) {
        glCullFace(face);
        sent.cullFace = face;
    }
}

void sendBlending(SentState& sent, const FixedState& state) {
    bool blend = state.render[unsigned(RenderState::alphaBlendEnable)] != 0;
    if (sent.blend != blend) {
        if (blend) {
            glEnable(GL_BLEND);
        } else {
            glDisable(GL_BLEND);
        }
        sent.blend = blend;
    }
    if (!blend) {
        return;
    }
    GLenum source = blendFactor(state.render[unsigned(RenderState::sourceBlend)]);
    GLenum destination = blendFactor(state.render[unsigned(RenderState::destinationBlend)]);
    if (sent.sourceBlend != source || sent.destinationBlend != destination) {
        glBlendFunc(source, destination);
        sent.sourceBlend = source;
        sent.destinationBlend = destination;
    }
}

} // namespace

void forgetSentState(GraphicsDevice* device) {
    device->sent = SentState{};
}

bool applyStateForDraw(GraphicsDevice* device) {
    ShaderProgram* shader = programForDraw(device);
    if (!shader) {
        return false;
    }
    SentState& sent = device->sent;
    if (!sent.known) {
        // What nothing here changes goes once; everything else is unknown.
        sent = SentState{};
        sent.known = true;
        sent.framebuffer = ~0u;
        sent.viewportWidth = -1;
        sent.vertexSource = ~0u;
        sent.program = ~0u;
        sent.texture = ~0u;
        sent.minFilter = sent.magFilter = sent.wrapS = sent.wrapT = -1;
        sent.cullFace = GL_NONE;
        sent.sourceBlend = sent.destinationBlend = GL_NONE;
        glBindVertexArray(device->vertexArray);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glActiveTexture(GL_TEXTURE0);
        glBindSampler(0, device->sampler);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
        glFrontFace(GL_CCW);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
    }
    sendTarget(device);
    sendVertexLayout(device);
    if (sent.program != shader->program) {
        glUseProgram(shader->program);
        sent.program = shader->program;
    }
    sendUniforms(device->state, shader);
    sendTexture(device);
    sendCulling(sent, device->state.render[unsigned(RenderState::cullMode)]);
    sendBlending(sent, device->state);
    return true;
}
