// The soft structures' body: a glossy red rubber ball lit from the upper left.
// Balls do not turn, so the light can be painted in.
#include "tools/assetgen/assetgen.h"

#include <cmath>

bool writeBallPicture(const std::string& folder) {
    const int size = 64;
    const float centre = 32.0f, radius = 31.5f;
    const Color base = rgb(214, 38, 44);
    const Color deep = rgb(92, 8, 18);
    // Light direction (x right, y down, z toward the viewer), normalised below.
    float lx = -0.45f, ly = -0.6f, lz = 0.66f;
    float ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    lx /= ll, ly /= ll, lz /= ll;
    Image image = makeImage(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float cover = coverage(circleDistance(px, py, centre, centre, radius));
            if (cover <= 0)
                continue;
            float nx = (px - centre) / radius, ny = (py - centre) / radius;
            float nz = std::sqrt(std::fmax(0.0f, 1 - nx * nx - ny * ny));
            float diffuse = std::fmax(0.0f, nx * lx + ny * ly + nz * lz);
            // Light bounced up from the floor warms the lower rim a little.
            float bounce = clamp01(ny) * (1 - nz) * 0.9f;
            Color c = mix(deep, base, 0.18f + 0.82f * std::pow(diffuse, 0.8f));
            c = mix(c, rgb(255, 120, 90), 0.22f * bounce);
            // Mirror reflection of a window-like light: a sharp spot and a broad sheen.
            float hx = lx, hy = ly, hz = lz + 1;
            float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
            float specular = std::fmax(0.0f, (nx * hx + ny * hy + nz * hz) / hl);
            float spot = std::pow(specular, 70.0f);
            float sheen = std::pow(specular, 8.0f);
            c = mix(c, Color{1, 1, 1, 1}, clamp01(0.9f * spot + 0.18f * sheen));
            // Darker at the silhouette, where the surface turns away.
            c = scaled(c, 0.78f + 0.22f * std::pow(nz, 0.35f));
            paintOver(image, x, y, c, cover);
        }
    return writePng(image, folder + "/ball.png");
}
