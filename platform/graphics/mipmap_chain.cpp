// Mipmap levels made on the processor: a driver that makes them itself may do
// it by compiling and running a blit per level (software OpenGL does), which
// costs far more at start-up than averaging a few small pictures, and this
// way every backend gets the same pixels.
#include "platform/graphics/mipmap_chain.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

// One level below the top: its size and pixels.
struct Level {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

// The level below one of width x height: half each side, no side below 1. A
// side already 1 averages only along the other.
void halve(int width, int height, const unsigned char* above, Level* below) {
    below->width = std::max(1, width / 2);
    below->height = std::max(1, height / 2);
    below->rgba.resize(std::size_t(below->width) * std::size_t(below->height) * 4);
    int stepX = width > 1 ? 1 : 0;
    int stepY = height > 1 ? 1 : 0;
    std::size_t aboveRow = std::size_t(width) * 4;
    for (int y = 0; y < below->height; ++y) {
        const unsigned char* top = above + aboveRow * std::size_t(2 * y);
        const unsigned char* bottom = top + aboveRow * std::size_t(stepY);
        unsigned char* out = &below->rgba[std::size_t(below->width) * 4 * std::size_t(y)];
        for (int x = 0; x < below->width; ++x) {
            std::size_t left = std::size_t(2 * x) * 4;
            std::size_t right = left + std::size_t(stepX) * 4;
            for (int c = 0; c < 4; ++c) {
                unsigned sum =
                    unsigned(top[left + c]) + top[right + c] + bottom[left + c] + bottom[right + c];
                out[x * 4 + c] = static_cast<unsigned char>((sum + 2) / 4);
            }
        }
    }
}

} // namespace

int fullChainLength(int width, int height) {
    int levels = 1;
    for (int side = std::max(width, height); side > 1; side /= 2) {
        ++levels;
    }
    return levels;
}

int chainLength(unsigned mipLevels, int width, int height) {
    int fullChain = fullChainLength(width, height);
    return mipLevels == 0 ? fullChain : std::min(int(std::min(mipLevels, 32u)), fullChain);
}

void forEachMipLevel(const PaddedPicture& picture, int levels, const TakeLevel& take) {
    take(0, picture.paddedWidth, picture.paddedHeight, picture.rgba.data());
    if (levels < 2) {
        return;
    }
    Level above, below;
    halve(picture.paddedWidth, picture.paddedHeight, picture.rgba.data(), &below);
    for (int level = 1; level < levels; ++level) {
        if (level > 1) {
            std::swap(above, below);
            halve(above.width, above.height, above.rgba.data(), &below);
        }
        take(level, below.width, below.height, below.rgba.data());
    }
}

void opaqueCorner(const PaddedPicture& picture, int* width, int* height) {
    *width = *height = 0;
    std::size_t row = std::size_t(picture.paddedWidth) * 4;
    for (int y = 0; y < picture.height; ++y) {
        const unsigned char* pixel = &picture.rgba[row * std::size_t(y)];
        for (int x = 0; x < picture.width; ++x) {
            if (pixel[std::size_t(x) * 4 + 3] != 255) {
                return;
            }
        }
    }
    *width = picture.width;
    *height = picture.height;
}
