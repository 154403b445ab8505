/*
 * Composes pictures on a float canvas and turns them into PNG files. A caller takes a pixel's
 * distance to a shape, lets coverage turn it into an amount, and layers colours with paintOver
 * from back to front; writePng then undoes the premultiplication, fills in hidden colours and
 * rounds to bytes. The noise functions colour surfaces from coordinates and a seed alone, with no
 * stored state, so the order of calls does not change their values.
 */
#include "tools/assetgen/paint.h"

#include "tools/common/media_files.h"
#include "tools/common/output_file.h"

#include <algorithm>
#include <cmath>

Image makeImage(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height * 4, 0.0f);
    return image;
}

void paintOver(Image& image, int x, int y, Color c, float cover) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height)
        return;
    // Red at cover 0.5 on an empty pixel stores (0.5, 0, 0, 0.5), and pixelAt gives back (1, 0, 0)
    // with alpha 0.5.
    float alpha = clamp01(c.a * cover);
    if (alpha <= 0.0f)
        return;
    float* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    p[0] = c.r * alpha + p[0] * (1 - alpha);
    p[1] = c.g * alpha + p[1] * (1 - alpha);
    p[2] = c.b * alpha + p[2] * (1 - alpha);
    p[3] = alpha + p[3] * (1 - alpha);
}

Color pixelAt(const Image& image, int x, int y) {
    // Unlike paintOver this does not check the range, so x and y must lie inside the image.
    const float* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    Color c{0, 0, 0, p[3]};
    if (p[3] > 0) {
        c.r = p[0] / p[3];
        c.g = p[1] / p[3];
        c.b = p[2] / p[3];
    }
    return c;
}

// Spreads the colour of painted pixels into the transparent ones, a ring at a
// time, so that bilinear filtering at shape edges blends toward the shape's
// own colour instead of toward black.
static std::vector<Color> bleedColours(const Image& image) {
    int w = image.width, h = image.height;
    std::vector<Color> out(static_cast<size_t>(w) * h);
    std::vector<char> known(out.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            out[y * w + x] = pixelAt(image, x, y);
            known[y * w + x] = out[y * w + x].a > 0;
        }
    // Neighbours include diagonals, so eight passes reach eight pixels out; transparent pixels
    // farther away stay black.
    for (int pass = 0; pass < 8; ++pass) {
        // Pixels filled in this pass are marked only in the copy. Marking them in known would let
        // a colour run on along the scan order within a single pass.
        std::vector<char> next = known;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (known[y * w + x])
                    continue;
                float r = 0, g = 0, b = 0;
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || !known[ny * w + nx])
                            continue;
                        const Color& c = out[ny * w + nx];
                        r += c.r, g += c.g, b += c.b, ++n;
                    }
                if (n > 0) {
                    // Alpha stays 0, so the borrowed colour does not change the visible shape.
                    out[y * w + x] = Color{r / n, g / n, b / n, 0};
                    next[y * w + x] = 1;
                }
            }
        known = next;
    }
    return out;
}

static unsigned char toByte(float v) {
    // Clamping comes first because layers may overshoot: 1.01 would round to 258 and wrap to 2 as
    // a byte.
    return static_cast<unsigned char>(std::lround(clamp01(v) * 255.0f));
}

bool writePng(const Image& image, const std::string& path) {
    std::vector<Color> colours = bleedColours(image);
    std::vector<unsigned char> bytes(colours.size() * 4);
    for (size_t i = 0; i < colours.size(); ++i) {
        bytes[i * 4 + 0] = toByte(colours[i].r);
        bytes[i * 4 + 1] = toByte(colours[i].g);
        bytes[i * 4 + 2] = toByte(colours[i].b);
        bytes[i * 4 + 3] = toByte(colours[i].a);
    }
    if (int error = writePngFile(path, image.width, image.height, bytes.data())) {
        reportWriteFailure("verlet-assetgen", path, error);
        return false;
    }
    return true;
}

float clamp01(float x) {
    return std::min(1.0f, std::max(0.0f, x));
}

float smoothstep(float edge0, float edge1, float x) {
    // The edges must differ, or this divides by zero. With edges 0.72 and 1, x = 0.86 gives t =
    // 0.5 and a result of 0.5.
    float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

float mixf(float a, float b, float t) {
    return a + (b - a) * t;
}

Color mix(Color a, Color b, float t) {
    return Color{mixf(a.r, b.r, t), mixf(a.g, b.g, t), mixf(a.b, b.b, t), mixf(a.a, b.a, t)};
}

Color scaled(Color c, float k) {
    return Color{c.r * k, c.g * k, c.b * k, c.a};
}

Color rgb(int r, int g, int b) {
    return Color{r / 255.0f, g / 255.0f, b / 255.0f, 1};
}

float coverage(float signedDistance) {
    // A distance of -0.5 or less gives 1, 0 gives 0.5, and 0.5 or more gives 0. Subtracting a
    // width from the distance first grows the shape by that much.
    return clamp01(0.5f - signedDistance);
}

float circleDistance(float x, float y, float cx, float cy, float radius) {
    return std::hypot(x - cx, y - cy) - radius;
}

float segmentDistance(float x, float y, float ax, float ay, float bx, float by, float* t) {
    float dx = bx - ax, dy = by - ay;
    float lengthSq = dx * dx + dy * dy;
    // Clamping makes points beyond an end measure to that end: for (0,0)-(10,0), the point (13,4)
    // has s = 1.3, cut to 1, and distance 5. A segment of no length acts as a point.
    float s = lengthSq > 0 ? clamp01(((x - ax) * dx + (y - ay) * dy) / lengthSq) : 0.0f;
    if (t)
        *t = s;
    return std::hypot(x - (ax + s * dx), y - (ay + s * dy));
}

static uint32_t hash3(int x, int y, uint32_t seed) {
    // Unsigned arithmetic wraps by definition, so negative coordinates hash repeatably too.
    // Changing a constant here changes every texture built on the noise.
    uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

float hashUnit(int x, int y, uint32_t seed) {
    // The 24 bits kept fit a float exactly, so the result stays below 1.
    return static_cast<float>(hash3(x, y, seed) >> 8) / 16777216.0f;
}

float valueNoise(float x, float y, uint32_t seed) {
    // floor rather than a plain cast keeps cells even below zero: -0.3 falls in cell -1 at 0.7,
    // where a cast would pick cell 0.
    float fx = std::floor(x), fy = std::floor(y);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = x - fx, ty = y - fy;
    // Easing flattens the slope at cell borders, which would otherwise show as creases.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    float a = hashUnit(ix, iy, seed), b = hashUnit(ix + 1, iy, seed);
    float c = hashUnit(ix, iy + 1, seed), d = hashUnit(ix + 1, iy + 1, seed);
    return mixf(mixf(a, b, tx), mixf(c, d, tx), ty);
}

float fractalNoise(float x, float y, int octaves, uint32_t seed) {
    float sum = 0, weight = 0, amplitude = 1, frequency = 1;
    for (int i = 0; i < octaves; ++i) {
        // Each octave gets its own seed, so the layers do not repeat one lattice at different
        // scales.
        sum += amplitude * valueNoise(x * frequency, y * frequency, seed + i * 101u);
        weight += amplitude;
        amplitude *= 0.5f;
        frequency *= 2.0f;
    }
    // Four octaves weigh 1 + 0.5 + 0.25 + 0.125 = 1.875; dividing by that keeps the range. At
    // least one octave is needed, or this is 0/0.
    return sum / weight;
}
