#include "platform/picture.h"

#include <climits>
#include <cstdio>
#include <cstring>

// stb_image's own guard against huge headers, in addition to the check below.
#define STBI_MAX_DIMENSIONS maxPictureSide
// Private copy of the decoder, so that a tool that brings its own links too.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

int roundUpToPowerOfTwo(int side) {
    int padded = 1;
    while (padded < side && padded <= INT_MAX / 2) {
        padded *= 2;
    }
    return padded;
}

namespace {

bool acceptableSize(int width, int height) {
    return width >= 1 && height >= 1 && width <= maxPictureSide && height <= maxPictureSide;
}

// Copies the decoded rows into the top-left corner of a zeroed padded image.
void padPicture(const unsigned char* pixels, int width, int height, PaddedPicture* picture) {
    picture->width = width;
    picture->height = height;
    picture->paddedWidth = roundUpToPowerOfTwo(width);
    picture->paddedHeight = roundUpToPowerOfTwo(height);
    std::size_t paddedRow = std::size_t(picture->paddedWidth) * 4;
    picture->rgba.assign(paddedRow * std::size_t(picture->paddedHeight), 0);
    for (int row = 0; row < height; ++row) {
        std::memcpy(&picture->rgba[paddedRow * row], pixels + std::size_t(row) * width * 4,
                    std::size_t(width) * 4);
    }
}

} // namespace

bool decodePicture(const unsigned char* data, std::size_t size, PaddedPicture* picture) {
    if (!data || size == 0 || size > std::size_t(INT_MAX)) {
        return false;
    }
    int width = 0, height = 0, channels = 0;
    // The header alone first: a claimed size is checked before any pixel
    // memory is asked for.
    if (!stbi_info_from_memory(data, int(size), &width, &height, &channels) ||
        !acceptableSize(width, height)) {
        return false;
    }
    unsigned char* pixels = stbi_load_from_memory(data, int(size), &width, &height, &channels, 4);
    if (!pixels) {
        return false;
    }
    bool usable = acceptableSize(width, height);
    if (usable) {
        padPicture(pixels, width, height, picture);
    }
    stbi_image_free(pixels);
    return usable;
}

bool loadPicture(const char* file, PaddedPicture* picture) {
    if (!file) {
        return false;
    }
    std::FILE* stream = std::fopen(file, "rb");
    if (!stream) {
        return false;
    }
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    bool readError = std::ferror(stream) != 0;
    std::fclose(stream);
    if (readError) {
        return false;
    }
    return decodePicture(bytes.data(), bytes.size(), picture);
}
