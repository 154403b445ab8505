// The device state the graphics service's setters change, as the backends
// keep it, with its defaults and what it means for a draw: which inputs the
// stage's operations read, the lit colour, the whole transform. Shared by the
// OpenGL backend and the recording one, so that the cover analysis
// (graphics_cover.h) reads the same state in both.
#pragma once

#include "platform/graphics/graphics.h"

// Everything the state setters change; a reset puts the defaults back.
struct FixedState {
    unsigned stage[6];
    unsigned sampler[5];
    unsigned render[6];
    Matrix transforms[3];
    Material material;
};

void setDefaultState(FixedState* state);

enum Combine : unsigned { combineFirst, combineSecond, combineModulate };

// One operation of the stage with its arguments, each 0 for the lit colour
// and 1 for the texel.
struct Operation {
    unsigned combine;
    unsigned first, second;
};

// Values the stage does not know combine as modulate and read the lit
// colour, as the stage's defaults would for an unknown argument.
Operation operationOf(unsigned operation, unsigned first, unsigned second);
Operation colourOperationOf(const FixedState& state);
Operation alphaOperationOf(const FixedState& state);

// Which of its inputs the stage's alpha operation reads.
struct AlphaInputs {
    bool litColour, texel;
};
AlphaInputs alphaInputsOf(const FixedState& state);
// The lit vertex colour the stage combines with the texel.
Colour litColourOf(const FixedState& state);
// World x view x projection.
void drawTransform(const FixedState& state, Matrix* transform);
