// Picture files decoded into the image a texture is made from: each side
// rounded up to a power of two, the picture unscaled at the top-left corner
// and transparent black beyond it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Sides above this are refused before anything is allocated for them.
constexpr int maxPictureSide = 8192;
// Room for the largest picture of those sides stored without compression.
constexpr std::uint64_t maxPictureFileBytes =
    std::uint64_t{4} * maxPictureSide * maxPictureSide + (1u << 20);

struct PaddedPicture {
    int width = 0; // the picture's own size, in pixels
    int height = 0;
    int paddedWidth = 0; // powers of two, at least the picture's own
    int paddedHeight = 0;
    std::vector<unsigned char> rgba; // paddedWidth x paddedHeight, top row first
};

// The smallest power of two not below side (side >= 1).
int roundUpToPowerOfTwo(int side);

// Whatever stb_image reads (PNG, BMP, TGA, JPEG, ...). False for a missing or
// unreadable file, for anything but a regular file of at most
// maxPictureFileBytes, or one whose sides are 0 or above maxPictureSide.
bool loadPicture(const char* file, PaddedPicture* picture);
bool decodePicture(const unsigned char* data, std::size_t size, PaddedPicture* picture);

// Why the last loadPicture or decodePicture failed: "no such file", another
// reason the file cannot be opened or read, or "cannot be decoded: " and the
// decoder's reason, or the size that is refused.
const char* pictureProblem();

// The size a picture's header claims, read without decoding it; false when
// the bytes are no picture stb_image can read safely.
bool readPictureSize(const unsigned char* data, std::size_t size, int* width, int* height);
