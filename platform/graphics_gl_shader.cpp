// The fixed pipeline of one texture stage, as a shader pair: transform by
// world x view x projection, light with ambient only, combine texture and lit
// colour as the stage states say.
#include "platform/graphics_gl_device.h"

#include <algorithm>

namespace {

// Keeps one shader program and, before a draw, turns the device's FixedState into uniforms,
// sampler parameters and GL switches. createShaderProgram must succeed with a current GL context
// before applyStateForDraw can use the program and the uniform locations it stored. The C++ side
// does the matrix product and the lighting sum, so the shaders get one matrix and one lit colour
// for the whole draw. Culling, blending and sampling are set again on each applyStateForDraw call,
// so changes to FixedState take effect at the next draw and not before.
const char* const vertexSource = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 textureCoordinate;
uniform mat4 transform;
out vec2 uv;
void main() {
    vec4 p = transform * vec4(position, 1.0);
    // The projection gives depth from 0 at the near plane to 1 at the far
    // one; GL clips to -w..w.
    p.z = 2.0 * p.z - p.w;
    gl_Position = p;
    uv = textureCoordinate;
}
)";

// Stage operations and arguments use the values of graphics.h.
const char* const fragmentSource = R"(#version 330 core
in vec2 uv;
uniform sampler2D picture;
uniform bool textured;
uniform vec4 litColour;
uniform int stageStates[6];
out vec4 colour;
vec4 argument(int which, vec4 texel) {
    return which == 2 ? texel : litColour;
}
vec4 combine(int operation, int first, int second, vec4 texel) {
    vec4 a = argument(first, texel);
    vec4 b = argument(second, texel);
    if (operation == 2) return a;
    if (operation == 3) return b;
    return a * b;
}
void main() {
    // An untextured stage reads opaque black.
    vec4 texel = textured ? texture(picture, uv) : vec4(0.0, 0.0, 0.0, 1.0);
    vec4 c = combine(stageStates[0], stageStates[1], stageStates[2], texel);
    vec4 a = combine(stageStates[3], stageStates[4], stageStates[5], texel);
    colour = vec4(c.rgb, a.a);
}
)";

// Gives a shader name the caller must delete, or 0 when the source doesn't compile; the failed
// shader is deleted here, so the caller has nothing to release then.
GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    // Starts as GL_FALSE so that a query that writes nothing counts as a failed compile.
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// With the constants as first arguments, a NaN loses both comparisons and comes out as 0.
float clampUnit(float value) {
    return std::min(1.0f, std::max(0.0f, value));
}

// Alpha sits in the top byte but goes last in Colour: 0xFF804020 gives r 128/255, g 64/255, b
// 32/255 and a 1.
Colour unpackColour(unsigned argb) {
    return {float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f,
            float(argb & 0xFF) / 255.0f, float(argb >> 24) / 255.0f};
}

// Without lights only the ambient term and the emissive colour are left; the
// layout carries no vertex colour, so unlit vertices are white.
Colour litColour(const FixedState& state) {
    if (!state.render[unsigned(RenderState::lighting)]) {
        return {1.0f, 1.0f, 1.0f, 1.0f};
    }
    Colour light = unpackColour(state.render[unsigned(RenderState::ambient)]);
    const Material& m = state.material;
    // Alpha comes from the diffuse material alone; the alpha of the ambient state is unpacked but
    // not used. With emissive.r 0.1, ambient light 0.5 and ambient.r 0.4, red is 0.1 + 0.5 * 0.4 =
    // 0.3.
    return {clampUnit(m.emissive.r + light.r * m.ambient.r),
            clampUnit(m.emissive.g + light.g * m.ambient.g),
            clampUnit(m.emissive.b + light.b * m.ambient.b), clampUnit(m.diffuse.a)};
}

// GL packs two choices into one value: filter decides how texels within a level are read,
// mipFilter how levels are chosen or mixed. Linear with a point mipFilter gives
// GL_LINEAR_MIPMAP_NEAREST. Any other mipFilter, filterNone included, reads the base level only,
// so a texture without mipmaps needs that case.
GLint minFilter(unsigned filter, unsigned mipFilter) {
    bool linear = filter == filterLinear;
    switch (mipFilter) {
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

// Factors without a case of their own, blendOne among them, become GL_ONE.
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

// mode names the winding that is dropped, not the one that is kept; any value but the two windings
// turns culling off.
void applyCulling(unsigned mode) {
    if (mode != cullClockwise && mode != cullCounterClockwise) {
        glDisable(GL_CULL_FACE);
        return;
    }
    // The back buffer keeps GL's orientation with y up on the screen, so a
    // turn GL calls counter-clockwise is counter-clockwise as seen.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    // With GL_CCW as the front, counter-clockwise triangles are GL's front faces, so dropping them
    // means culling GL_FRONT.
    glCullFace(mode == cullCounterClockwise ? GL_FRONT : GL_BACK);
}

void applySampler(GLuint sampler, const unsigned* states) {
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                        minFilter(states[unsigned(SamplerState::minFilter)],
                                  states[unsigned(SamplerState::mipFilter)]));
    // Magnification reads no smaller levels, so GL accepts only these two values here.
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                        states[unsigned(SamplerState::magFilter)] == filterLinear ? GL_LINEAR
                                                                                  : GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S,
                        wrapMode(states[unsigned(SamplerState::addressU)]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T,
                        wrapMode(states[unsigned(SamplerState::addressV)]));
}

} // namespace

void setDefaultState(FixedState* state) {
    // Colour starts as texture times lit colour, while alpha is the texture's alone, so the
    // material's alpha has no effect until the alpha stage is changed.
    state->stage[unsigned(StageState::colorOperation)] = operationModulate;
    state->stage[unsigned(StageState::colorArgument1)] = argumentTexture;
    state->stage[unsigned(StageState::colorArgument2)] = argumentDiffuse;
    state->stage[unsigned(StageState::alphaOperation)] = operationSelectArgument1;
    state->stage[unsigned(StageState::alphaArgument1)] = argumentTexture;
    state->stage[unsigned(StageState::alphaArgument2)] = argumentDiffuse;
    state->sampler[unsigned(SamplerState::minFilter)] = filterPoint;
    state->sampler[unsigned(SamplerState::magFilter)] = filterPoint;
    state->sampler[unsigned(SamplerState::mipFilter)] = filterNone;
    state->sampler[unsigned(SamplerState::addressU)] = addressWrap;
    state->sampler[unsigned(SamplerState::addressV)] = addressWrap;
    // Lighting on with ambient 0 leaves only the emissive colour in litColour until the caller
    // sets one of them.
    state->render[unsigned(RenderState::lighting)] = 1;
    state->render[unsigned(RenderState::ambient)] = 0;
    state->render[unsigned(RenderState::cullMode)] = cullCounterClockwise;
    state->render[unsigned(RenderState::alphaBlendEnable)] = 0;
    // One and zero write the source unchanged, so enabling blending without choosing factors looks
    // the same as leaving it off.
    state->render[unsigned(RenderState::sourceBlend)] = blendOne;
    state->render[unsigned(RenderState::destinationBlend)] = blendZero;
    for (Matrix& transform : state->transforms) {
        matrixIdentity(&transform);
    }
    state->material = Material{};
}

// On success the new program is left in use. If either shader fails to compile, program is not
// assigned here, and deleteShaderProgram then acts on the value it had on entry; that must be 0 or
// a program that may go.
bool createShaderProgram(ShaderProgram* shader) {
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
    GLint linked = GL_FALSE;
    if (vertex && fragment) {
        shader->program = glCreateProgram();
        glAttachShader(shader->program, vertex);
        glAttachShader(shader->program, fragment);
        glLinkProgram(shader->program);
        glGetProgramiv(shader->program, GL_LINK_STATUS, &linked);
    }
    // A shader attached to a program is only marked for deletion and goes with the program; GL
    // ignores the name 0 of one that failed to compile.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    if (!linked) {
        deleteShaderProgram(shader);
        return false;
    }
    shader->transform = glGetUniformLocation(shader->program, "transform");
    shader->textured = glGetUniformLocation(shader->program, "textured");
    shader->litColour = glGetUniformLocation(shader->program, "litColour");
    shader->stageStates = glGetUniformLocation(shader->program, "stageStates");
    // glUniform1i writes to the program in use, so this must come before the sampler uniform is
    // set. Unit 0 is the one applyStateForDraw binds the texture and the sampler to.
    glUseProgram(shader->program);
    glUniform1i(glGetUniformLocation(shader->program, "picture"), 0);
    return true;
}

void deleteShaderProgram(ShaderProgram* shader) {
    if (shader->program) {
        glDeleteProgram(shader->program);
    }
    // Zeroing the name makes a second call harmless; the uniform locations keep their old values
    // and mean nothing until a program is created again.
    shader->program = 0;
}

void applyStateForDraw(GraphicsDevice* device) {
    const FixedState& state = device->state;
    glUseProgram(device->shader.program);

    Matrix transform;
    // With row vectors the leftmost matrix applies first, hence world, view, projection. The
    // second product writes over its own left operand, so matrixMultiply has to allow that.
    matrixMultiply(&transform, state.transforms[unsigned(TransformKind::world)],
                   state.transforms[unsigned(TransformKind::view)]);
    matrixMultiply(&transform, transform, state.transforms[unsigned(TransformKind::projection)]);
    // Row-major rows of the row-vector convention are the columns GL reads, so
    // the shader's column-vector product applies the same transform.
    glUniformMatrix4fv(device->shader.transform, 1, GL_FALSE, &transform.m[0][0]);

    Colour lit = litColour(state);
    glUniform4f(device->shader.litColour, lit.r, lit.g, lit.b, lit.a);
    // Copied by index, so the StageState values must stay 0 to 5 in the order the fragment shader
    // reads: colour operation and its two arguments, then the same for alpha.
    GLint stages[6];
    for (int i = 0; i < 6; ++i) {
        stages[i] = GLint(state.stage[i]);
    }
    glUniform1iv(device->shader.stageStates, 6, stages);

    glActiveTexture(GL_TEXTURE0);
    // Without a texture, name 0 is bound and textured is 0, which makes the shader use its
    // constant texel in place of the sampled one.
    glBindTexture(GL_TEXTURE_2D, device->texture ? device->texture->name : 0);
    glUniform1i(device->shader.textured, device->texture ? 1 : 0);
    // A bound sampler object overrides the filter and wrap parameters stored in the texture, so
    // one texture can be drawn with different sampler states.
    glBindSampler(0, device->sampler);
    applySampler(device->sampler, state.sampler);

    applyCulling(state.render[unsigned(RenderState::cullMode)]);
    // Without a depth test, later draws cover earlier ones, so the caller's draw order decides
    // what is seen.
    glDisable(GL_DEPTH_TEST);
    if (state.render[unsigned(RenderState::alphaBlendEnable)]) {
        glEnable(GL_BLEND);
        // The same pair of factors applies to colour and alpha. They are left alone when blending
        // is off, since GL doesn't read them then.
        glBlendFunc(blendFactor(state.render[unsigned(RenderState::sourceBlend)]),
                    blendFactor(state.render[unsigned(RenderState::destinationBlend)]));
    } else {
        glDisable(GL_BLEND);
    }
}
