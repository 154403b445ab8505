#include "platform/graphics/graphics_cover.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Filters may round a weight that is exactly zero either way.
constexpr float filterSlack = 1.0f / 256.0f;

// A quad corner in back-buffer pixels (y up) with its texture coordinates.
struct Corner {
    float x, y, u, v;
};

// The draw's four vertices in back-buffer pixels; false unless every one lies
// within the depth range under one common w, so that the quad is drawn whole
// and its texture coordinates run linearly across it.
bool cornersOf(const CoverDraw& draw, Corner corners[4]) {
    Matrix transform;
    drawTransform(*draw.state, &transform);
    float commonW = 0.0f;
    for (unsigned i = 0; i < 4; ++i) {
        const TexturedVertex& vertex = draw.corners[i];
        float w = 0.0f;
        Vector3 clip = transformPoint({vertex.x, vertex.y, vertex.z}, transform, &w);
        if (!(w > 0.0f) || (i > 0 && w != commonW) || !(clip.z >= 0.0f && clip.z <= w)) {
            return false;
        }
        commonW = w;
        corners[i] = {(clip.x / w + 1.0f) * 0.5f * float(draw.width),
                      (clip.y / w + 1.0f) * 0.5f * float(draw.height), vertex.u, vertex.v};
    }
    return true;
}

bool sameColumn(const Corner& a, const Corner& b) {
    return a.x == b.x && a.u == b.u;
}
bool sameRow(const Corner& a, const Corner& b) {
    return a.y == b.y && a.v == b.v;
}

// A strip's two triangles (0 1 2, 1 2 3) fill an upright rectangle when 0 and
// 3 are opposite corners, with u following x alone and v following y alone.
bool uprightRectangle(const Corner c[4]) {
    if (c[0].x == c[3].x || c[0].y == c[3].y) {
        return false;
    }
    return (sameColumn(c[1], c[0]) && sameRow(c[1], c[3]) && sameColumn(c[2], c[3]) &&
            sameRow(c[2], c[0])) ||
           (sameColumn(c[1], c[3]) && sameRow(c[1], c[0]) && sameColumn(c[2], c[0]) &&
            sameRow(c[2], c[3]));
}

bool culled(const Corner c[4], unsigned cullMode) {
    float turn = (c[1].x - c[0].x) * (c[2].y - c[0].y) - (c[2].x - c[0].x) * (c[1].y - c[0].y);
    // y runs up, so a positive turn is counter-clockwise as seen.
    return (cullMode == cullCounterClockwise && turn > 0.0f) ||
           (cullMode == cullClockwise && turn < 0.0f);
}

// Whether blending leaves nothing of the destination where the output is
// opaque, and whether switching it off there changes no pixel.
bool opaqueOverwrites(const FixedState& state, bool* sameWithoutBlending) {
    *sameWithoutBlending = true;
    if (!state.render[unsigned(RenderState::alphaBlendEnable)]) {
        return true;
    }
    unsigned source = state.render[unsigned(RenderState::sourceBlend)];
    unsigned destination = state.render[unsigned(RenderState::destinationBlend)];
    *sameWithoutBlending = source == blendOne || source == blendSourceAlpha;
    return destination == blendZero || destination == blendInverseSourceAlpha;
}

// One axis of the quad: from pixel edge a (texture coordinate ta) to pixel
// edge b (tb), over a texture side of size texels whose first opaqueSize are
// opaque (in the rows or columns the other axis reaches).
struct Axis {
    float a, b, ta, tb;
    int size, opaqueSize;
    bool linear, clamp;
};

// Whether the pixel whose centre is at position may weigh a texel at or past
// opaqueSize, or one outside the texture where addressing repeats it.
bool translucentAt(const Axis& axis, float position) {
    float s = (axis.ta + (position - axis.a) / (axis.b - axis.a) * (axis.tb - axis.ta)) *
              float(axis.size);
    float centre = axis.linear ? s - 0.5f : s;
    int first = int(std::floor(centre - filterSlack));
    int last = int(std::floor(centre + filterSlack)) + (axis.linear ? 1 : 0);
    if (!axis.clamp && (first < 0 || last >= axis.size)) {
        return axis.opaqueSize < axis.size;
    }
    return std::min(last, axis.size - 1) >= axis.opaqueSize;
}

// The translucent pixels along the axis form a run at either end (the texel
// reached grows steadily across the quad); their lengths, from pixel 0 up and
// from pixel count - 1 down.
void translucentEnds(const Axis& axis, int count, int* low, int* high) {
    *low = 0;
    while (*low < count && translucentAt(axis, float(*low) + 0.5f)) {
        ++*low;
    }
    *high = 0;
    while (*high < count - *low && translucentAt(axis, float(count - 1 - *high) + 0.5f)) {
        ++*high;
    }
}

// The filter that applies across the whole quad: the magnification filter
// when no texel is smaller than a pixel, else the minification filter; false
// when that reads lower mip levels, whose opacity is not tracked.
bool levelZeroFilter(const FixedState& state, const CoverTexture& texture, float texelsPerPixel,
                     bool* linear) {
    const unsigned* sampler = state.sampler;
    if (texelsPerPixel <= 1.0f) {
        *linear = sampler[unsigned(SamplerState::magFilter)] == filterLinear;
        return true;
    }
    *linear = sampler[unsigned(SamplerState::minFilter)] == filterLinear;
    return texture.levels < 2 || sampler[unsigned(SamplerState::mipFilter)] == filterNone;
}

// Widths of the translucent bands at the four edges of the back buffer.
struct Ends {
    int left, right, bottom, top;
};

bool translucentBands(const CoverDraw& draw, const Corner c[4], Ends* ends) {
    const CoverTexture& texture = *draw.texture;
    const Corner& low = c[0].x < c[3].x ? c[0] : c[3];
    const Corner& high = c[0].x < c[3].x ? c[3] : c[0];
    const Corner& bottom = c[0].y < c[3].y ? c[0] : c[3];
    const Corner& top = c[0].y < c[3].y ? c[3] : c[0];
    const unsigned* sampler = draw.state->sampler;
    Axis across{low.x,         high.x,
                low.u,         high.u,
                texture.width, texture.opaqueWidth,
                false,         sampler[unsigned(SamplerState::addressU)] == addressClamp};
    Axis up{bottom.y,       top.y,
            bottom.v,       top.v,
            texture.height, texture.opaqueHeight,
            false,          sampler[unsigned(SamplerState::addressV)] == addressClamp};
    float texelsPerPixel =
        std::max(std::fabs(high.u - low.u) * float(texture.width) / (high.x - low.x),
                 std::fabs(top.v - bottom.v) * float(texture.height) / (top.y - bottom.y));
    bool wholeTextureOpaque =
        texture.opaqueWidth == texture.width && texture.opaqueHeight == texture.height;
    bool linear = false;
    if (!levelZeroFilter(*draw.state, texture, texelsPerPixel, &linear)) {
        return wholeTextureOpaque;
    }
    across.linear = up.linear = linear;
    translucentEnds(across, draw.width, &ends->left, &ends->right);
    translucentEnds(up, draw.height, &ends->bottom, &ends->top);
    return true;
}

} // namespace

bool coverOfDraw(const CoverDraw& draw, FrameCover* cover) {
    *cover = FrameCover{};
    const FixedState& state = *draw.state;
    bool sameWithoutBlending = false;
    if (draw.triangleCount != 2 || !opaqueOverwrites(state, &sameWithoutBlending)) {
        return false;
    }
    Corner c[4];
    if (!cornersOf(draw, c) || !uprightRectangle(c) ||
        culled(c, state.render[unsigned(RenderState::cullMode)]) ||
        std::min(c[0].x, c[3].x) > 0.0f || std::max(c[0].x, c[3].x) < float(draw.width) ||
        std::min(c[0].y, c[3].y) > 0.0f || std::max(c[0].y, c[3].y) < float(draw.height)) {
        return false;
    }
    AlphaInputs alpha = alphaInputsOf(state);
    if (alpha.litColour && litColourOf(state).a != 1.0f) {
        return false; // translucent everywhere
    }
    Ends ends{0, 0, 0, 0};
    // An untextured stage reads opaque black.
    if (alpha.texel && draw.texture && !translucentBands(draw, c, &ends)) {
        return false;
    }
    int insideWidth = draw.width - ends.left - ends.right;
    int insideHeight = draw.height - ends.bottom - ends.top;
    if (insideWidth <= 0 || insideHeight <= 0) {
        return false;
    }
    cover->inside = {ends.left, ends.bottom, insideWidth, insideHeight};
    cover->unblendedInside = sameWithoutBlending;
    // Disjoint strips: the side bands take the corners.
    const PixelRect candidates[4] = {
        {0, 0, ends.left, draw.height},
        {draw.width - ends.right, 0, ends.right, draw.height},
        {ends.left, 0, insideWidth, ends.bottom},
        {ends.left, draw.height - ends.top, insideWidth, ends.top},
    };
    for (const PixelRect& band : candidates) {
        if (band.width > 0 && band.height > 0) {
            cover->bands[cover->bandCount++] = band;
        }
    }
    return true;
}

bool coverOfStrip(const StripDraw& strip, FrameCover* cover) {
    *cover = FrameCover{};
    const std::size_t end =
        std::size_t(strip.startVertex + 3) * strip.stride + sizeof(TexturedVertex);
    if (strip.triangleCount != 2 || strip.stride < sizeof(TexturedVertex) || end > strip.size) {
        return false; // only a quad can cover the buffer; its four vertices are read below
    }
    CoverDraw draw{};
    draw.state = strip.state;
    for (unsigned i = 0; i < 4; ++i) {
        std::memcpy(&draw.corners[i],
                    strip.contents + std::size_t(strip.startVertex + i) * strip.stride,
                    sizeof draw.corners[i]);
    }
    draw.triangleCount = strip.triangleCount;
    draw.texture = strip.texture;
    draw.width = strip.width;
    draw.height = strip.height;
    return coverOfDraw(draw, cover);
}
