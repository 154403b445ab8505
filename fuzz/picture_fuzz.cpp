// Fuzzes picture loading into the padded image a texture is made from, from
// memory and through a file, as the renderer loads the background and sprites:
// libpng, libjpeg-turbo and stb_image's BMP and TGA readers, all compiled here
// with the sanitizers and the fuzzer's coverage.

#include "fuzz/fuzz_files.h"
#include "platform/picture.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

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
    // A few bytes can claim thousands of pixels a side, and stb's BMP and TGA
    // readers read what is missing as zeros (libpng and libjpeg refuse such a
    // file, but only once its picture is allocated): such a picture takes
    // seconds under the sanitizers and shows nothing new. Sizes up to the limit are covered by the
    // tests.
    int width = 0, height = 0;
    if (readPictureSize(data, size, &width, &height) && double(width) * height > 1024.0 * 1024.0) {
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
