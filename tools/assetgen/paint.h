// Small drawing helpers shared by every picture the generator makes: a float
// RGBA canvas, anti-aliased coverage from signed distances, smooth value noise
// with fixed seeds, and PNG output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};

// Pixels are stored with premultiplied alpha so that layers compose with a
// plain "over"; they are converted back to straight alpha when written.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<float> pixels; // r, g, b, a per pixel, premultiplied
};

Image makeImage(int width, int height);
// Paints colour c over pixel (x, y) with the given coverage (0..1).
void paintOver(Image& image, int x, int y, Color c, float coverage);
Color pixelAt(const Image& image, int x, int y);
// Writes an 8-bit RGBA PNG. Fully transparent pixels get the colour of their
// nearest painted neighbours so that filtering and mipmaps show no dark fringe.
// False after naming the file and the reason on stderr.
bool writePng(const Image& image, const std::string& path);

float clamp01(float x);
float smoothstep(float edge0, float edge1, float x);
float mixf(float a, float b, float t);
Color mix(Color a, Color b, float t);
Color scaled(Color c, float brightness);
Color rgb(int r, int g, int b);

// Coverage of a pixel by a shape whose signed distance (negative inside, in
// pixels) is taken at the pixel's centre: a one-pixel-wide linear ramp.
float coverage(float signedDistance);
float circleDistance(float x, float y, float cx, float cy, float radius);
// Distance from (x, y) to the segment a-b; t receives the position along it (0..1).
float segmentDistance(float x, float y, float ax, float ay, float bx, float by, float* t);

// Smooth value noise in 0..1, repeatable for a given seed.
float valueNoise(float x, float y, uint32_t seed);
// Sum of octaves of value noise, in 0..1.
float fractalNoise(float x, float y, int octaves, uint32_t seed);
// Hash of integer coordinates to 0..1, for per-pixel grain.
float hashUnit(int x, int y, uint32_t seed);
