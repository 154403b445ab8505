// The stiff structures' pictures: a wooden disc seen face-on and a wooden stick.
#include "tools/assetgen/assetgen.h"

#include <cmath>

Color woodColor(float u, float v, uint32_t seed) {
    const Color light = rgb(226, 178, 116);
    const Color mid = rgb(196, 134, 74);
    const Color dark = rgb(132, 80, 40);
    // Growth rings cut lengthwise show as streaks along the grain; the noise
    // bends them so that they wander like real flat-sawn wood.
    float bend = (fractalNoise(u * 0.018f, v * 0.04f, 3, seed) - 0.5f) * 9.0f;
    float phase = v * 0.7f + bend + std::sin(u * 0.045f) * 0.8f;
    float ring = 0.5f + 0.5f * std::sin(phase);
    float late = smoothstep(0.55f, 0.95f, ring); // the darker late wood of a ring
    float edge = smoothstep(0.90f, 0.99f, ring); // the sharp line where a ring ends
    float fibre = fractalNoise(u * 0.06f, v * 0.9f, 2, seed + 17); // fine lengthwise fibres
    Color c = mix(light, mid, 0.55f * late + 0.35f * fibre);
    c = mix(c, dark, 0.45f * edge);
    float speck =
        hashUnit(static_cast<int>(std::floor(u * 0.5f)), static_cast<int>(std::floor(v)), seed + 3);
    return scaled(c, 0.96f + 0.08f * speck);
}

static bool writeWoodCircle(const std::string& folder) {
    const int size = 64;
    const float centre = 32.0f, radius = 31.5f;
    const float rimInner = 26.0f; // where the bevel starts to fall away
    Image image = makeImage(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float r = std::hypot(px - centre, py - centre);
            float cover = coverage(r - radius);
            if (cover <= 0)
                continue;
            // The grain is tilted a little so that the disc's turning is easy to see.
            float u = (px - centre) * 0.96f + (py - centre) * 0.28f + 100;
            float v = -(px - centre) * 0.28f + (py - centre) * 0.96f + 40;
            Color c = woodColor(u, v, 11);
            // Face: a faint dome of light toward the middle.
            c = scaled(c, 1.04f - 0.10f * (r / radius) * (r / radius));
            // Bevel: the rim rounds off toward the edge, getting darker, with a
            // bright lip where it meets the face. It is lit the same all round
            // so that it looks right at any angle the disc turns to.
            if (r > rimInner) {
                float t = (r - rimInner) / (radius - rimInner);
                float lip = std::exp(-std::pow((r - rimInner - 0.8f) / 0.9f, 2.0f));
                c = scaled(c, 1.0f - 0.55f * t * t);
                c = mix(c, rgb(246, 212, 160), 0.35f * lip);
            }
            // A thin cut groove just inside the bevel.
            float groove = std::exp(-std::pow((r - (rimInner - 1.6f)) / 0.6f, 2.0f));
            c = scaled(c, 1.0f - 0.35f * groove);
            paintOver(image, x, y, c, cover);
        }
    return writePng(image, folder + "/woodcircle.png");
}

static bool writeStick(const std::string& folder) {
    const int width = 256, height = 16;
    const float halfThickness = 7.0f, cy = 8.0f;
    const float leftEnd = 8.0f, rightEnd = 248.0f; // centres of the rounded ends
    Image image = makeImage(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float d = segmentDistance(px, py, leftEnd, cy, rightEnd, cy, nullptr);
            float cover = coverage(d - halfThickness);
            if (cover <= 0)
                continue;
            Color c = woodColor(px, py * 1.6f, 29);
            // Round rod: lit from above, falling off toward the lower side.
            float across = clamp01(d / halfThickness);
            float side = (py - cy) / halfThickness; // -1 top, +1 bottom
            float light = 1.08f - 0.28f * side - 0.30f * across * across;
            float shine = std::exp(-std::pow((side + 0.45f) / 0.22f, 2.0f));
            c = scaled(c, light);
            c = mix(c, rgb(255, 232, 196), 0.22f * shine * (1 - across * across));
            paintOver(image, x, y, c, cover);
        }
    return writePng(image, folder + "/stick.png");
}

bool writeWoodPictures(const std::string& folder) {
    bool ok = writeWoodCircle(folder);
    return writeStick(folder) && ok;
}
