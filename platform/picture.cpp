#include "platform/picture.h"

#include "platform/regular_file.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// stb_image keeps its own guard against huge headers (2^24 a side), far above
// ours: a picture too large for us still has its size read, so that the
// message can give it; the check below comes before any pixel is decoded.
// Private copy of the decoder, so that a tool that brings its own links too.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
// The formats pictures come in; the decoder's other readers stay out of reach.
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_JPEG
// Zeroed blocks: stb leaves parts of a broken JPEG's buffers unwritten and
// decodes them into the picture, which then shows whatever the heap held.
#define STBI_MALLOC(size) std::calloc(1, size)
#define STBI_REALLOC(block, size) std::realloc(block, size)
#define STBI_FREE(block) std::free(block)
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

std::string problem;

bool refuse(const std::string& reason) {
    problem = reason;
    return false;
}

bool undecodable(const char* reason) {
    return refuse(std::string("cannot be decoded: ") + (reason ? reason : "unknown reason"));
}

// stb builds a JPEG Huffman table from its 16 code counts without checking
// that they add up to at most 256 codes, and then writes past the table. Every
// FF C4 in the file is read as a table definition, with missing bytes as 0, as
// stb reads them.
bool jpegHuffmanTablesFit(const unsigned char* data, std::size_t size) {
    auto at = [&](std::size_t i) -> unsigned { return i < size ? data[i] : 0; };
    // stb takes a file for a JPEG when it begins with FF, more FF fill bytes
    // and D8.
    std::size_t start = 0;
    while (at(start) == 0xFF) {
        ++start;
    }
    if (start == 0 || at(start) != 0xD8) {
        return true;
    }
    for (std::size_t marker = start; marker + 1 < size; ++marker) {
        if (data[marker] != 0xFF || data[marker + 1] != 0xC4) {
            continue;
        }
        long left = long(at(marker + 2) << 8 | at(marker + 3)) - 2;
        std::size_t p = marker + 4;
        while (left > 0) {
            unsigned codes = 0;
            for (int i = 1; i <= 16; ++i) {
                codes += at(p + i);
            }
            if (codes > 256) {
                return false;
            }
            p += 17 + codes;
            left -= 17 + long(codes);
        }
    }
    return true;
}

unsigned readLittleEndian(const unsigned char* at, int bytes) {
    unsigned value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = value << 8 | at[i];
    }
    return value;
}

enum class BmpPalette { fine, completed, unusable };

// stb reads a BMP's palette into a table on its stack and looks pixels up in
// it without checking that the palette has an entry for every index: a pixel
// beyond a short palette would show whatever the stack held. A short palette is
// completed here with black entries, inserted after the ones the file has
// (where stb expects the rest), and the pixel data's offset moved along. A
// palette of a negative length, which stb reads as none at all, is unusable.
BmpPalette completeBmpPalette(const unsigned char* data, std::size_t size,
                              std::vector<unsigned char>* completed) {
    if (size < 30 || data[0] != 'B' || data[1] != 'M') {
        return BmpPalette::fine;
    }
    const long long offset = std::int32_t(readLittleEndian(data + 10, 4));
    const long long headerSize = std::int32_t(readLittleEndian(data + 14, 4));
    const bool oldHeader = headerSize == 12;
    const unsigned bitsPerPixel = readLittleEndian(data + (oldHeader ? 24 : 28), 2);
    if (offset < 0 || (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8)) {
        return BmpPalette::fine; // no palette, or a file stb refuses by itself
    }
    // The palette's length as stb counts it.
    const long long entrySize = oldHeader ? 3 : 4;
    const long long entries =
        oldHeader ? (offset - 38) / 3 : (long long)std::floor((offset - 14 - headerSize) / 4.0);
    const long long wanted = 1LL << bitsPerPixel;
    const long long insertAt = 14 + headerSize + entries * entrySize;
    if (entries < 0) {
        return BmpPalette::unusable;
    }
    if (entries == 0 || entries >= wanted || insertAt > (long long)size) {
        return BmpPalette::fine; // refused by stb, complete, or read as zeros
    }
    const long long added = (wanted - entries) * entrySize;
    completed->assign(data, data + insertAt);
    completed->insert(completed->end(), std::size_t(added), 0);
    completed->insert(completed->end(), data + insertAt, data + size);
    const unsigned long long newOffset = (unsigned long long)(offset + added);
    for (int i = 0; i < 4; ++i) {
        (*completed)[10 + i] = (unsigned char)(newOffset >> (8 * i));
    }
    return BmpPalette::completed;
}

bool acceptableSize(int width, int height) {
    if (width >= 1 && height >= 1 && width <= maxPictureSide && height <= maxPictureSide) {
        return true;
    }
    return refuse(std::to_string(width) + " x " + std::to_string(height) +
                  " pixels; each side must be from 1 to " + std::to_string(maxPictureSide));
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

bool readPictureSize(const unsigned char* data, std::size_t size, int* width, int* height) {
    int channels = 0;
    if (!data || size == 0 || size > std::size_t(INT_MAX) || !jpegHuffmanTablesFit(data, size) ||
        !stbi_info_from_memory(data, int(size), width, height, &channels)) {
        return false;
    }
    // A BMP stored top row first gives its height negative; stb decodes it
    // the right way up.
    if (*height < 0 && *height != INT_MIN) {
        *height = -*height;
    }
    return true;
}

bool decodePicture(const unsigned char* data, std::size_t size, PaddedPicture* picture) {
    std::vector<unsigned char> completed;
    switch (completeBmpPalette(data, size, &completed)) {
    case BmpPalette::unusable:
        return undecodable("a BMP palette of negative length");
    case BmpPalette::completed:
        data = completed.data();
        size = completed.size();
        break;
    case BmpPalette::fine:
        break;
    }
    int width = 0, height = 0, channels = 0;
    // The header alone first: a claimed size is checked before any pixel
    // memory is asked for.
    if (!jpegHuffmanTablesFit(data, size)) {
        return undecodable("a JPEG Huffman table of more than 256 codes");
    }
    if (!readPictureSize(data, size, &width, &height)) {
        return undecodable(size == 0 ? "the file is empty" : stbi_failure_reason());
    }
    if (!acceptableSize(width, height)) {
        return false;
    }
    unsigned char* pixels = stbi_load_from_memory(data, int(size), &width, &height, &channels, 4);
    if (!pixels) {
        return undecodable(stbi_failure_reason());
    }
    bool usable = acceptableSize(width, height);
    if (usable) {
        padPicture(pixels, width, height, picture);
    }
    stbi_image_free(pixels);
    return usable;
}

const char* pictureProblem() {
    return problem.c_str();
}

bool loadPicture(const char* file, PaddedPicture* picture) {
    std::vector<unsigned char> bytes;
    if (!readRegularFile(file, maxPictureFileBytes, &bytes)) {
        return refuse(errno == ENOENT ? "no such file" : regularFileProblem());
    }
    return decodePicture(bytes.data(), bytes.size(), picture);
}
