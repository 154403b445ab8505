/*
 * Fills a FixedState with its starting values and works out what a draw makes of such a state.
 * Each stage operation is reduced to a combine mode and two inputs marked 0 or 1, and the alpha
 * operation further to the set of inputs it reads. The lit colour comes from two render states and
 * the material, the whole transform from the three matrices. Nothing is kept between calls, and
 * the state's arrays have no initialisers, so setDefaultState has to run before the other
 * functions read them.
 */
#include "platform/graphics/graphics_fixed_state.h"

#include <algorithm>

namespace {

float clampUnit(float value) {
    return std::min(1.0f, std::max(0.0f, value));
}

// The bytes from the top down are alpha, red, green and blue, each scaled by 255: 0xFF800000 gives
// r = 128/255, about 0.502, g = b = 0 and a = 1.
Colour unpackColour(unsigned argb) {
    return {float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f,
            float(argb & 0xFF) / 255.0f, float(argb >> 24) / 255.0f};
}

} // namespace

void setDefaultState(FixedState* state) {
    state->stage[unsigned(StageState::colorOperation)] = operationModulate;
    state->stage[unsigned(StageState::colorArgument1)] = argumentTexture;
    state->stage[unsigned(StageState::colorArgument2)] = argumentDiffuse;
    // Alpha comes from the texel alone by default: the second argument is set below but not read
    // while argument 1 is selected, so alphaInputsOf answers texel without litColour.
    state->stage[unsigned(StageState::alphaOperation)] = operationSelectArgument1;
    state->stage[unsigned(StageState::alphaArgument1)] = argumentTexture;
    state->stage[unsigned(StageState::alphaArgument2)] = argumentDiffuse;
    state->sampler[unsigned(SamplerState::minFilter)] = filterPoint;
    state->sampler[unsigned(SamplerState::magFilter)] = filterPoint;
    state->sampler[unsigned(SamplerState::mipFilter)] = filterNone;
    state->sampler[unsigned(SamplerState::addressU)] = addressWrap;
    state->sampler[unsigned(SamplerState::addressV)] = addressWrap;
    state->render[unsigned(RenderState::lighting)] = 1;
    state->render[unsigned(RenderState::ambient)] = 0;
    state->render[unsigned(RenderState::cullMode)] = cullCounterClockwise;
    state->render[unsigned(RenderState::alphaBlendEnable)] = 0;
    state->render[unsigned(RenderState::sourceBlend)] = blendOne;
    state->render[unsigned(RenderState::destinationBlend)] = blendZero;
    for (Matrix& transform : state->transforms) {
        matrixIdentity(&transform);
    }
    state->material = Material{};
}

Operation operationOf(unsigned operation, unsigned first, unsigned second) {
    unsigned combine = operation == operationSelectArgument1   ? combineFirst
                       : operation == operationSelectArgument2 ? combineSecond
                                                               : combineModulate;
    return {combine, first == argumentTexture ? 1u : 0u, second == argumentTexture ? 1u : 0u};
}

Operation colourOperationOf(const FixedState& state) {
    const unsigned* stage = state.stage;
    return operationOf(stage[unsigned(StageState::colorOperation)],
                       stage[unsigned(StageState::colorArgument1)],
                       stage[unsigned(StageState::colorArgument2)]);
}

Operation alphaOperationOf(const FixedState& state) {
    const unsigned* stage = state.stage;
    return operationOf(stage[unsigned(StageState::alphaOperation)],
                       stage[unsigned(StageState::alphaArgument1)],
                       stage[unsigned(StageState::alphaArgument2)]);
}

AlphaInputs alphaInputsOf(const FixedState& state) {
    Operation alpha = alphaOperationOf(state);
    // Modulate is neither combineFirst nor combineSecond, so it counts both arguments as read. A
    // selected argument hides the other: combineFirst with inputs 1 and 0 yields litColour false
    // and texel true.
    bool first = alpha.combine != combineSecond, second = alpha.combine != combineFirst;
    return {(first && alpha.first == 0) || (second && alpha.second == 0),
            (first && alpha.first == 1) || (second && alpha.second == 1)};
}

// Without lights only the ambient term and the emissive colour are left; the
// layout carries no vertex colour, so unlit vertices are white.
Colour litColourOf(const FixedState& state) {
    if (!state.render[unsigned(RenderState::lighting)]) {
        return {1.0f, 1.0f, 1.0f, 1.0f};
    }
    Colour light = unpackColour(state.render[unsigned(RenderState::ambient)]);
    const Material& m = state.material;
    // The sum can pass 1 and is clamped: emissive 0.8 with light 0.5 and ambient 0.6 makes 1.1,
    // which becomes 1. Alpha is the material's diffuse alpha; the ambient colour's own alpha plays
    // no part.
    return {clampUnit(m.emissive.r + light.r * m.ambient.r),
            clampUnit(m.emissive.g + light.g * m.ambient.g),
            clampUnit(m.emissive.b + light.b * m.ambient.b), clampUnit(m.diffuse.a)};
}

void drawTransform(const FixedState& state, Matrix* transform) {
    matrixMultiply(transform, state.transforms[unsigned(TransformKind::world)],
                   state.transforms[unsigned(TransformKind::view)]);
    // The result is also an operand here, which matrixMultiply allows because it builds the
    // product apart.
    matrixMultiply(transform, *transform, state.transforms[unsigned(TransformKind::projection)]);
}
