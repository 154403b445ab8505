// What a frame's first draw leaves of the frames before it. A quad over the
// whole back buffer whose output is opaque overwrites every pixel, so nothing
// of earlier frames can show and the frame may be drawn straight into the
// window; where its texture is translucent (a padded picture's transparent
// edge that linear filtering reaches, a picture with alpha) earlier frames do
// show, and those pixels must come from the persistent buffer. The answer is
// conservative: a pixel counts as translucent whenever any texel its filter
// may weigh is not fully opaque.
//
// The analysis reads only what a draw is made with, so that the OpenGL
// backend asks it of each frame's first draw and the recording backend of
// the draws it recorded (coverOfRecordedDraw), where tests check its answers.
#pragma once

#include "platform/graphics/graphics_fixed_state.h"

#include <cstddef>

// A rectangle of back-buffer pixels, counted from the bottom-left corner.
struct PixelRect {
    int x, y, width, height;
};

// A draw over the whole back buffer that leaves nothing of what was there
// wherever its output is opaque: everywhere but its translucent bands.
struct FrameCover {
    PixelRect inside;   // where the output is opaque
    PixelRect bands[4]; // the rest: strips along the edges, disjoint
    int bandCount;
    bool unblendedInside; // blending can be off inside without changing a pixel
};

// The texture a draw reads: the sides of its top level, how many levels its
// mipmap chain has, and the top-left corner of it that is opaque (the
// picture's own size when the picture is opaque, else 0 x 0).
struct CoverTexture {
    int levels;
    int width, height;
    int opaqueWidth, opaqueHeight;
};

// A triangle strip as drawn: the state, its first four vertices, the texture
// (null: untextured) and the back buffer's size.
struct CoverDraw {
    const FixedState* state;
    TexturedVertex corners[4];
    unsigned triangleCount;
    const CoverTexture* texture;
    int width, height;
};

// True when the draw covers the whole back buffer and leaves nothing of it
// where its output is opaque; cover then tells where that is.
bool coverOfDraw(const CoverDraw& draw, FrameCover* cover);

// The same for a strip a backend is about to draw from a vertex buffer's
// contents (size bytes, vertices stride bytes apart): false also unless it is
// a quad whose four vertices lie within them.
struct StripDraw {
    const FixedState* state;
    const unsigned char* contents;
    std::size_t size;
    unsigned stride, startVertex, triangleCount;
    const CoverTexture* texture; // null: untextured
    int width, height;
};
bool coverOfStrip(const StripDraw& strip, FrameCover* cover);
