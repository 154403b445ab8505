// Textures from picture files, with their mipmap chains made here: each level
// a 2 x 2 box filter of the one above. GL could make the chain itself, but a
// software driver does that by compiling and running a blit per level, which
// costs far more at start-up than averaging a few small pictures.
#include "platform/graphics/gl/gl_device.h"
#include "platform/picture.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace {

// One level below the top: its size and pixels, 4 bytes a pixel, top row
// first.
struct Level {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

int fullChainLength(int width, int height) {
    int levels = 1;
    for (int side = std::max(width, height); side > 1; side /= 2) {
        ++levels;
    }
    return levels;
}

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

void uploadLevel(int level, int width, int height, const unsigned char* rgba) {
    // The top row goes first, so v = 0 addresses the picture's top edge.
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void uploadChain(const PaddedPicture& picture, int levels) {
    uploadLevel(0, picture.paddedWidth, picture.paddedHeight, picture.rgba.data());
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
        uploadLevel(level, below.width, below.height, below.rgba.data());
    }
}

// The picture's own corner when every one of its pixels is opaque.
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

} // namespace

namespace {

// The texture of file with these levels already on the device, now with one
// user more; null when there is none.
Texture* sharedTexture(GraphicsDevice* device, const char* file, unsigned mipLevels,
                       PictureInfo* info) {
    for (KeptTexture& kept : device->textures) {
        if (kept.mipLevels == mipLevels && kept.file == file) {
            ++kept.texture->users;
            if (info) {
                *info = kept.info;
            }
            return kept.texture;
        }
    }
    return nullptr;
}

} // namespace

bool loadTexture(GraphicsDevice* device, const char* file, unsigned mipLevels, PictureInfo* info,
                 Texture** result) {
    if (file) {
        if (Texture* shared = sharedTexture(device, file, mipLevels, info)) {
            *result = shared;
            return true;
        }
    }
    PaddedPicture picture;
    std::uint64_t heldBytes = 0;
    if (!loadPictureWithin(file, mipLevels, &device->pictureBudget, &picture, &heldBytes)) {
        textureProblem = pictureProblem();
        return false;
    }
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    if (picture.paddedWidth > maxSide || picture.paddedHeight > maxSide) {
        givePictureBytesBack(&device->pictureBudget, heldBytes);
        textureProblem = std::to_string(picture.paddedWidth) + " x " +
                         std::to_string(picture.paddedHeight) +
                         " pixels once padded; this OpenGL driver takes at most " +
                         std::to_string(maxSide) + " a side";
        return false;
    }
    int fullChain = fullChainLength(picture.paddedWidth, picture.paddedHeight);
    int levels = mipLevels == 0 ? fullChain : std::min(int(std::min(mipLevels, 32u)), fullChain);
    auto* texture = new Texture{device, 0, levels, picture.paddedWidth, picture.paddedHeight, 0, 0};
    opaqueCorner(picture, &texture->opaqueWidth, &texture->opaqueHeight);
    glGenTextures(1, &texture->name);
    glBindTexture(GL_TEXTURE_2D, texture->name);
    device->sent.texture = texture->name;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    uploadChain(picture, levels);
    KeptTexture kept;
    kept.texture = texture;
    kept.file = file;
    kept.mipLevels = mipLevels;
    kept.info = {unsigned(picture.width), unsigned(picture.height)};
    kept.heldBytes = heldBytes;
    if (info) {
        *info = kept.info;
    }
    if (contextCanBeLost()) {
        kept.picture = std::move(picture);
    }
    device->textures.push_back(std::move(kept));
    *result = texture;
    return true;
}

void remakeTexture(KeptTexture* kept) {
    Texture* texture = kept->texture;
    glGenTextures(1, &texture->name);
    glBindTexture(GL_TEXTURE_2D, texture->name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, texture->levels - 1);
    uploadChain(kept->picture, texture->levels);
}
