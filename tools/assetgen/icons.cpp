// The application icon: two wooden discs joined by a stick on a rounded tile.
// Every size is drawn on its own, with line widths and detail chosen for that
// size, so that the small ones stay crisp instead of being a blurred copy.
#include "tools/assetgen/assetgen.h"

#include <cmath>

namespace {

struct IconLayout {
    int size;
    float corner; // tile corner radius
    float discRadius;
    float outline;   // dark edge around the discs and the stick
    float stickHalf; // half the stick's thickness
    float inset;     // disc centres' distance from the tile's edges
    bool grain;      // enough pixels to show wood grain
};

float roundedSquareDistance(float x, float y, float size, float corner) {
    float h = size * 0.5f;
    float qx = std::fabs(x - h) - (h - corner), qy = std::fabs(y - h) - (h - corner);
    float ox = std::fmax(qx, 0.0f), oy = std::fmax(qy, 0.0f);
    return std::hypot(ox, oy) + std::fmin(std::fmax(qx, qy), 0.0f) - corner;
}

Color tileColor(const IconLayout& layout, float x, float y) {
    float t = y / layout.size;
    Color c = mix(rgb(92, 134, 170), rgb(38, 62, 92), t);
    float glow = std::exp(-std::pow(
        std::hypot(x - layout.size * 0.35f, y - layout.size * 0.3f) / (layout.size * 0.45f), 2.0f));
    return mix(c, rgb(140, 180, 210), 0.35f * glow);
}

Color discColor(const IconLayout& layout, float x, float y, float cx, float cy) {
    float r = std::hypot(x - cx, y - cy) / layout.discRadius;
    float scale = 30.0f / layout.discRadius; // grain as on the 64-pixel disc
    Color c = layout.grain ? woodColor((x - cx) * scale + 90, (y - cy) * scale * 0.9f + 30, 41)
                           : rgb(212, 152, 88);
    c = scaled(c, 1.06f - 0.12f * r * r);
    float rim = smoothstep(0.72f, 1.0f, r);
    c = scaled(c, 1.0f - 0.45f * rim);
    // Light from the top left, as on the tile.
    float lit = ((cx - x) + (cy - y)) / (2.0f * layout.discRadius);
    return scaled(c, 1.0f + 0.18f * lit);
}

Color stickColor(const IconLayout& layout, float along, float across) {
    Color c = layout.grain ? woodColor(along * 2.0f, across * 1.4f + 50, 53) : rgb(200, 140, 78);
    float side = across / layout.stickHalf;
    return scaled(c, 1.05f - 0.25f * side);
}

Image drawIcon(const IconLayout& layout) {
    const int n = layout.size;
    Image image = makeImage(n, n);
    const Color edge = rgb(58, 32, 16);
    float lo = layout.inset, hi = n - layout.inset;
    float ax = lo, ay = hi, bx = hi, by = lo; // lower-left and upper-right disc centres
    float dirX = (bx - ax) / std::hypot(bx - ax, by - ay),
          dirY = (by - ay) / std::hypot(bx - ax, by - ay);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float tile = roundedSquareDistance(px, py, static_cast<float>(n), layout.corner);
            paintOver(image, x, y, tileColor(layout, px, py), coverage(tile));
            // A soft shadow under the whole figure, down and to the right.
            float off = n / 32.0f;
            float shadow = std::fmin(
                std::fmin(circleDistance(px - off, py - off, ax, ay, layout.discRadius),
                          circleDistance(px - off, py - off, bx, by, layout.discRadius)),
                segmentDistance(px - off, py - off, ax, ay, bx, by, nullptr) - layout.stickHalf);
            float shade = clamp01(1.0f - std::fmax(shadow, 0.0f) / (n / 24.0f + 0.8f));
            paintOver(image, x, y, Color{0.05f, 0.08f, 0.12f, 0.45f}, shade * coverage(tile));
            // The stick, under the discs.
            float along = (px - ax) * dirX + (py - ay) * dirY;
            float across = -(px - ax) * dirY + (py - ay) * dirX;
            float stick = segmentDistance(px, py, ax, ay, bx, by, nullptr) - layout.stickHalf;
            paintOver(image, x, y, edge, coverage(stick - layout.outline));
            paintOver(image, x, y, stickColor(layout, along, across), coverage(stick));
            for (int i = 0; i < 2; ++i) {
                float cx = i ? bx : ax, cy = i ? by : ay;
                float d = circleDistance(px, py, cx, cy, layout.discRadius);
                paintOver(image, x, y, edge, coverage(d - layout.outline));
                paintOver(image, x, y, discColor(layout, px, py, cx, cy), coverage(d));
            }
        }
    return image;
}

} // namespace

bool writeIcons(const std::string& folder) {
    const IconLayout layouts[] = {
        {16, 3.0f, 3.1f, 0.9f, 1.1f, 4.0f, false},
        {32, 6.0f, 6.2f, 1.1f, 1.7f, 8.0f, false},
        {48, 9.0f, 9.2f, 1.3f, 2.5f, 12.0f, true},
        {256, 44.0f, 46.0f, 4.0f, 12.0f, 62.0f, true},
    };
    bool ok = true;
    for (const IconLayout& layout : layouts) {
        std::string path = folder + "/icons/icon-" + std::to_string(layout.size) + ".png";
        ok = writePng(drawIcon(layout), path) && ok;
    }
    return ok;
}
