// The background: a quiet room, a softly lit wall above a darker floor band at
// the bottom edge, where the bodies come to rest. Low contrast and cool colours
// keep it behind the warm wooden and red sprites.
#include "tools/assetgen/assetgen.h"

#include <cmath>

namespace {

const int kWidth = 1024, kHeight = 768;
const float kFloorTop = kHeight - 52.0f; // picture rows grow downward
const float kSkirting = 10.0f;           // height of the skirting board above the floor

Color wallColor(float x, float y) {
    Color top = rgb(64, 86, 112), bottom = rgb(40, 56, 76);
    Color c = mix(top, bottom, smoothstep(0.0f, kFloorTop, y));
    // A broad pool of light, as from a lamp above the middle of the room.
    float dx = (x - kWidth * 0.5f) / (kWidth * 0.55f),
          dy = (y - kHeight * 0.15f) / (kHeight * 0.7f);
    float glow = std::exp(-(dx * dx + dy * dy));
    c = mix(c, rgb(104, 128, 152), 0.45f * glow);
    // Faint wallpaper stripes and plaster texture.
    float stripe = 0.5f + 0.5f * std::cos(x * 2 * 3.14159265f / 48.0f);
    c = scaled(c, 1.0f + 0.018f * stripe);
    c = scaled(c, 0.97f + 0.06f * fractalNoise(x * 0.02f, y * 0.02f, 4, 71));
    return c;
}

Color skirtingColor(float y) {
    float t = (y - (kFloorTop - kSkirting)) / kSkirting; // 0 at its top, 1 at the floor
    Color c = mix(rgb(122, 132, 146), rgb(70, 78, 90), t);
    // A lit top edge.
    return mix(c, rgb(170, 180, 192), std::exp(-std::pow(t / 0.12f, 2.0f)) * 0.6f);
}

Color floorColor(float x, float y) {
    float t = (y - kFloorTop) / (kHeight - kFloorTop);
    Color c = mix(rgb(46, 44, 50), rgb(30, 29, 34), t);
    // Long floor boards with soft seams, and the wall's shadow just below the skirting.
    float seam = std::fabs(std::fmod(x + 37.0f * std::floor(t * 3.0f), 180.0f) - 90.0f) / 90.0f;
    c = scaled(c, 0.96f + 0.04f * smoothstep(0.96f, 1.0f, 1.0f - seam));
    c = scaled(c, 0.94f + 0.08f * fractalNoise(x * 0.01f, y * 0.15f, 3, 83));
    return scaled(c, 1.0f - 0.35f * std::exp(-t * 9.0f));
}

} // namespace

bool writeBackgroundPicture(const std::string& folder) {
    Image image = makeImage(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            Color c;
            if (py >= kFloorTop)
                c = floorColor(px, py);
            else if (py >= kFloorTop - kSkirting)
                c = skirtingColor(py);
            else
                c = wallColor(px, py);
            // Darker corners draw the eye to the middle.
            float vx = (px / kWidth - 0.5f) * 2, vy = (py / kHeight - 0.5f) * 2;
            c = scaled(c, 1.0f - 0.22f * std::pow(clamp01((vx * vx + vy * vy) * 0.5f), 1.5f));
            // Half a level of noise hides banding in the slow gradients.
            float dither = (hashUnit(x, y, 5) - 0.5f) / 255.0f;
            c = Color{c.r + dither, c.g + dither, c.b + dither, 1};
            paintOver(image, x, y, c, 1.0f);
        }
    return writePng(image, folder + "/background.png");
}
