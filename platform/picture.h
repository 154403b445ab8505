// Picture files decoded into the image a texture is made from: each side
// rounded up to a power of two, the picture unscaled at the top-left corner
// and transparent black beyond it. PNG through libpng, JPEG through
// libjpeg-turbo, BMP and TGA through stb_image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Sides above this are refused before anything is allocated for them.
constexpr int maxPictureSide = 8192;
// Room for the largest picture of those sides stored without compression.
constexpr std::uint64_t maxPictureFileBytes =
    std::uint64_t{4} * maxPictureSide * maxPictureSide + (1u << 20);
// All the pictures held at once, padding and mip levels included, stay within
// this (PictureBudget).
constexpr std::uint64_t pictureBudgetBytes = std::uint64_t{256} << 20;

struct PaddedPicture {
    int width = 0; // the picture's own size, in pixels
    int height = 0;
    int paddedWidth = 0; // powers of two, at least the picture's own
    int paddedHeight = 0;
    std::vector<unsigned char> rgba; // paddedWidth x paddedHeight, top row first
};

// The smallest power of two not below side (side >= 1).
int roundUpToPowerOfTwo(int side);

// A PNG, JPEG, BMP or TGA. False for a missing or unreadable file, for
// anything but a regular file of at most maxPictureFileBytes, or one whose
// sides are 0 or above maxPictureSide.
bool loadPicture(const char* file, PaddedPicture* picture);
bool decodePicture(const unsigned char* data, std::size_t size, PaddedPicture* picture);

// Why the last picture call failed: "no such file", another reason the file
// cannot be opened or read, "cannot be decoded: " and the kind of file with its
// decoder's reason, the size that is refused, or the budget it would pass.
const char* pictureProblem();

// The size a picture's header claims, read without decoding it; false when
// the bytes are no picture this loader reads.
bool readPictureSize(const unsigned char* data, std::size_t size, int* width, int* height);

// What the pictures a device holds take together, in bytes.
struct PictureBudget {
    std::uint64_t held = 0;
};
// What a picture of these sides takes once padded, with mipLevels levels of
// its mipmap chain (0 or more than the chain has: the whole chain).
std::uint64_t heldPictureBytes(int width, int height, unsigned mipLevels);
// loadPicture within the budget: the sides are read first, and a picture that
// would take the budget past pictureBudgetBytes is refused before it is
// decoded. On success its bytes (heldPictureBytes) are added to the budget
// and given in *bytes, for givePictureBytesBack when it is let go.
bool loadPictureWithin(const char* file, unsigned mipLevels, PictureBudget* budget,
                       PaddedPicture* picture, std::uint64_t* bytes);
void givePictureBytesBack(PictureBudget* budget, std::uint64_t bytes);
