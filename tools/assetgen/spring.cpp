// The soft structures' constraint: a steel coil spring seen from the side,
// with a straight lead and an eye at each end. The picture spans body centre to
// body centre; the balls cover the eyes.
#include "tools/assetgen/assetgen.h"

#include <cmath>
#include <vector>

namespace {

struct Point {
    float x, y;
};

const float kPi = 3.14159265f;
const float kWire = 2.1f;    // wire radius
const float kMiddle = 16.0f; // the spring's axis

// One stroke of wire: a polyline drawn as a shaded round wire.
using Stroke = std::vector<Point>;

void addCircle(std::vector<Stroke>& strokes, float cx, float cy, float radius) {
    Stroke ring;
    for (int i = 0; i <= 48; ++i) {
        float a = 2 * kPi * i / 48;
        ring.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    strokes.push_back(ring);
}

// The coil, split into its front and back halves: the back half is drawn first
// and darker, so the front wire crosses over it like a real helix.
void addCoil(std::vector<Stroke>& front, std::vector<Stroke>& back, float x0, float x1, int turns,
             float radius) {
    const int steps = 64;
    Stroke current;
    bool currentFront = false;
    for (int i = 0; i <= turns * steps; ++i) {
        float t = 2 * kPi * i / steps;
        float depth = std::cos(t); // > 0 toward the viewer
        // A slight tilt of the view makes each turn an open loop, not a zigzag.
        Point p{x0 + (x1 - x0) * i / (turns * steps) + 0.0f * depth,
                kMiddle - radius * std::sin(t)};
        bool isFront = depth >= 0;
        if (!current.empty() && isFront != currentFront) {
            current.push_back(p);
            (currentFront ? front : back).push_back(current);
            current.clear();
        }
        current.push_back(p);
        currentFront = isFront;
    }
    (currentFront ? front : back).push_back(current);
}

struct Nearest {
    float distance = 1e9f;
    float side = 0; // -1 .. 1 across the wire, negative on the upper side
};

Nearest nearestWire(const std::vector<Stroke>& strokes, float px, float py) {
    Nearest best;
    for (const Stroke& s : strokes)
        for (size_t i = 1; i < s.size(); ++i) {
            float t;
            float d = segmentDistance(px, py, s[i - 1].x, s[i - 1].y, s[i].x, s[i].y, &t);
            if (d >= best.distance)
                continue;
            float qx = s[i - 1].x + t * (s[i].x - s[i - 1].x);
            float qy = s[i - 1].y + t * (s[i].y - s[i - 1].y);
            best.distance = d;
            best.side = clamp01(d / kWire) * (py < qy ? -1.0f : 1.0f);
            // Across a steep stroke the light falls from the left instead.
            float ex = s[i].x - s[i - 1].x, ey = s[i].y - s[i - 1].y;
            if (std::fabs(ey) > std::fabs(ex))
                best.side = clamp01(d / kWire) * (px < qx ? -1.0f : 1.0f) * 0.8f;
        }
    return best;
}

Color steel(float side, float brightness) {
    // A polished round wire: a bright streak above the middle, dark below.
    float light = 0.62f - 0.38f * side;
    float streak = std::exp(-std::pow((side + 0.35f) / 0.28f, 2.0f));
    Color c = mix(rgb(60, 66, 78), rgb(214, 222, 232), clamp01(light));
    c = mix(c, rgb(250, 252, 255), 0.75f * streak);
    return scaled(c, brightness);
}

void paintLayer(Image& image, const std::vector<Stroke>& strokes, float brightness) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            Nearest n = nearestWire(strokes, x + 0.5f, y + 0.5f);
            paintOver(image, x, y, Color{0.08f, 0.09f, 0.11f, 0.85f},
                      coverage(n.distance - kWire - 0.7f));
            paintOver(image, x, y, steel(n.side, brightness), coverage(n.distance - kWire));
        }
}

} // namespace

bool writeSpringPicture(const std::string& folder) {
    const int width = 256, height = 32;
    const float coilStart = 30, coilEnd = 226, eye = 5.0f;
    std::vector<Stroke> front, back;
    addCoil(front, back, coilStart, coilEnd, 13, 12.5f);
    // Leads from the coil to the eyes at the picture's edges.
    front.push_back({{coilStart, kMiddle}, {2 * eye + kWire, kMiddle}});
    front.push_back({{coilEnd, kMiddle}, {width - 2 * eye - kWire, kMiddle}});
    addCircle(front, eye + kWire, kMiddle, eye);
    addCircle(front, width - eye - kWire, kMiddle, eye);
    Image image = makeImage(width, height);
    paintLayer(image, back, 0.45f);
    paintLayer(image, front, 1.0f);
    return writePng(image, folder + "/spring.png");
}
