// Fuzzes picture loading into the padded image a texture is made from, from
// memory and through a file, as the renderer loads the background and sprites.

#include "fuzz/fuzz_files.h"
#include "platform/picture.h"

// A private copy of the decoder, only to read the size a header claims.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Debian's stb_image builds a JPEG Huffman table from its 16 code counts
// without checking that they add up to at most 256, and then writes past the
// table's arrays. Until the picture layer refuses such files itself, inputs
// with such a table are passed over here, so that fuzzing goes on finding
// other faults; tests/robustness keeps the failing case. Every FF C4 in the
// file is read as a table definition, as stb reads missing bytes as 0.
bool jpegHuffmanTablesFit(const std::uint8_t* data, std::size_t size) {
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

bool isPowerOfTwo(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

void checkPadded(const PaddedPicture& picture) {
    if (picture.width < 1 || picture.height < 1 || picture.width > maxPictureSide ||
        picture.height > maxPictureSide || picture.paddedWidth < picture.width ||
        picture.paddedHeight < picture.height || !isPowerOfTwo(picture.paddedWidth) ||
        !isPowerOfTwo(picture.paddedHeight) || picture.paddedWidth >= 2 * picture.width ||
        picture.paddedHeight >= 2 * picture.height ||
        picture.rgba.size() != std::size_t(picture.paddedWidth) * picture.paddedHeight * 4) {
        std::abort();
    }
    // Beyond the picture the padding is transparent black.
    for (int y = 0; y < picture.paddedHeight; ++y) {
        for (int x = y < picture.height ? picture.width : 0; x < picture.paddedWidth; ++x) {
            const unsigned char* pixel =
                &picture.rgba[(std::size_t(y) * picture.paddedWidth + x) * 4];
            if (pixel[0] | pixel[1] | pixel[2] | pixel[3]) {
                std::abort();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!jpegHuffmanTablesFit(data, size)) {
        return 0;
    }
    // A few bytes can claim thousands of pixels a side, and stb reads what is
    // missing as zeros: such a picture takes seconds under the sanitizers and
    // shows nothing new. Sizes up to the limit are covered by the tests.
    int width = 0, height = 0, channels = 0;
    if (size <= std::size_t(INT_MAX) &&
        stbi_info_from_memory(data, int(size), &width, &height, &channels) &&
        double(width) * height > 1024.0 * 1024.0) {
        return 0;
    }
    PaddedPicture fromMemory;
    bool decoded = decodePicture(data, size, &fromMemory);
    if (decoded) {
        checkPadded(fromMemory);
    }
    PaddedPicture fromFile;
    bool loaded = loadPicture(writeFuzzFile("picture", data, size), &fromFile);
    // The same bytes give the same picture: a difference means the decoder
    // read memory it never wrote.
    if (loaded != decoded || (loaded && fromFile.rgba != fromMemory.rgba)) {
        std::fprintf(stderr, "decoded from memory: %d, from the file: %d, same pixels: %d\n",
                     decoded, loaded, fromFile.rgba == fromMemory.rgba);
        std::abort();
    }
    return 0;
}
