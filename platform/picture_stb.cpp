// BMP and TGA files through stb_image, whose readers of these two formats
// alone are compiled in; a BMP palette shorter than its pixels need is
// completed first.

#include "platform/picture_decoders.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// stb_image keeps its own guard against huge headers (2^24 a side), far above
// ours: a picture too large for us still has its size read, so that the
// message can give it; the check comes before any pixel is decoded.
// Private copy of the decoder, so that a tool that brings its own links too.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
// Zeroed blocks: stb's TGA reader leaves parts of a short file's picture
// unwritten, which then would show whatever the heap held.
#define STBI_MALLOC(size) std::calloc(1, size)
#define STBI_REALLOC(block, size) std::realloc(block, size)
#define STBI_FREE(block) std::free(block)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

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

bool isBmp(const unsigned char* data, std::size_t size) {
    return size >= 2 && data[0] == 'B' && data[1] == 'M';
}

// stb tries TGA last, for whatever is not a BMP: a file that is no TGA either
// is none of the kinds read here.
bool stbFailed(const unsigned char* data, std::size_t size, bool sized, std::string* problem) {
    const char* reason = stbi_failure_reason();
    if (!isBmp(data, size) && !sized) {
        *problem = "not a PNG, JPEG, BMP or TGA file";
    } else {
        *problem = std::string(isBmp(data, size) ? "BMP: " : "TGA: ") +
                   (reason ? reason : "unknown reason");
    }
    return false;
}

} // namespace

bool readStbSize(const unsigned char* data, std::size_t size, long long* width, long long* height,
                 std::string* problem) {
    int w = 0, h = 0, channels = 0;
    if (size == 0 || size > std::size_t(INT_MAX) ||
        !stbi_info_from_memory(data, int(size), &w, &h, &channels)) {
        return stbFailed(data, size, false, problem);
    }
    // A BMP stored top row first gives its height negative; stb decodes it
    // the right way up.
    *width = w;
    *height = h < 0 ? -(long long)h : h;
    return true;
}

bool decodeStb(const unsigned char* data, std::size_t size, PaddedPicture* picture,
               std::string* problem) {
    std::vector<unsigned char> completed;
    switch (completeBmpPalette(data, size, &completed)) {
    case BmpPalette::unusable:
        *problem = "BMP: a palette of negative length";
        return false;
    case BmpPalette::completed:
        data = completed.data();
        size = completed.size();
        break;
    case BmpPalette::fine:
        break;
    }
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load_from_memory(data, int(size), &width, &height, &channels, 4);
    if (!pixels) {
        return stbFailed(data, size, true, problem);
    }
    const bool usable =
        width >= 1 && height >= 1 && width <= maxPictureSide && height <= maxPictureSide;
    if (usable) {
        startPaddedPicture(width, height, picture);
        for (int y = 0; y < height; ++y) {
            std::memcpy(paddedRow(picture, y), pixels + std::size_t(y) * width * 4,
                        std::size_t(width) * 4);
        }
    } else {
        *problem = "the picture's sides changed while it was read";
    }
    stbi_image_free(pixels);
    return usable;
}
