// The matrix helpers (row-vector convention, left-handed) and the picture
// loader's padding and refusals.
#include "platform/graphics/matrix.h"
#include "platform/picture.h"

#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Compares each component on its own with an absolute tolerance of 1e-4, which leaves room for
// float rounding at the coordinates checked here, none larger than 63.
void expectPoint(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST(Matrix, LookAtLeftHandedPutsTheTargetAlongPlusZ) {
    Matrix view;
    // Eye and target differing only in z: the pure translation by -eye.
    matrixLookAtLH(&view, {1024, 384, -350}, {1024, 384, 1000}, {0, 1, 0});
    // Comparing with matrixTranslation entry by entry keeps the check independent of where the
    // matrix stores its offsets. The eye's z of -350 becomes +350, so the eye lands on the origin
    // and the target at z 1350.
    Matrix translation;
    matrixTranslation(&translation, -1024, -384, 350);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            EXPECT_NEAR(view.m[row][column], translation.m[row][column], 1e-4f);
        }
    }
    // Looking along +x with +y up, left-handed: world -z is on the right.
    matrixLookAtLH(&view, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    // The right axis is up x forward = (0, 1, 0) x (1, 0, 0) = (0, 0, -1), so (0, 0, -2) lies 2 to
    // the right. A right-handed view would give x = -2 there and z = -5 for the point straight
    // ahead.
    expectPoint(transformPoint({5, 0, 0}, view), {0, 0, 5});
    expectPoint(transformPoint({0, 0, -2}, view), {2, 0, 0});
    expectPoint(transformPoint({0, 3, 0}, view), {0, 3, 0});
}

// Depth runs from 0 at the near plane to 1 at the far one, not from -1: z = 5000.5 gives (5000.5 -
// 1) / (10000 - 1) = 0.5.
TEST(Matrix, OrthoOffCenterMapsTheBoxOntoTheClipVolume) {
    Matrix projection;
    matrixOrthoOffCenterLH(&projection, -512, 512, -384, 384, 1, 10000);
    struct Case {
        Vector3 point, expected;
    };
    for (Case c : {Case{{-512, -384, 1}, {-1, -1, 0}}, Case{{512, 384, 10000}, {1, 1, 1}},
                   Case{{0, 0, 5000.5f}, {0, 0, 0.5f}}}) {
        float w = 0;
        expectPoint(transformPoint(c.point, projection, &w), c.expected);
        // Compared exactly: an orthographic projection leaves w untouched, so there is no
        // perspective divide to round.
        EXPECT_EQ(w, 1.0f);
    }
    // Off centre: the box need not straddle the origin.
    matrixOrthoOffCenterLH(&projection, 0, 200, 100, 300, 0, 10);
    // The centre of this box is (100, 200), with half sides of 100: x = 0 gives (0 - 100) / 100 =
    // -1 and y = 100 gives (100 - 200) / 100 = -1.
    expectPoint(transformPoint({0, 100, 0}, projection), {-1, -1, 0});
    expectPoint(transformPoint({200, 300, 10}, projection), {1, 1, 1});
}

TEST(Matrix, ProductsApplyTheLeftFactorFirst) {
    Matrix scaling, rotation, translation, product;
    matrixScaling(&scaling, 2, 3, 1);
    matrixRotationZ(&rotation, float(M_PI / 2)); // +x toward +y
    matrixTranslation(&translation, 10, 20, 30);

    expectPoint(transformPoint({1, 0, 0}, rotation), {0, 1, 0});
    // Scaling first takes (1, 1) to (2, 3), and the quarter turn takes that to (-3, 2). With the
    // factors swapped below, the turn gives (-1, 1) and the scaling (-2, 3). The unequal factors 2
    // and 3 are what make the two orders distinguishable.
    matrixMultiply(&product, scaling, rotation);
    expectPoint(transformPoint({1, 1, 0}, product), {-3, 2, 0});
    matrixMultiply(&product, rotation, scaling);
    expectPoint(transformPoint({1, 1, 0}, product), {-2, 3, 0});

    // The result may be written over either factor.
    Matrix world = rotation;
    // A product written straight into its output would read entries it has already replaced. Here
    // (1, 0, 0) turns to (0, 1, 0) and moves to (10, 21, 30); below, (1, 1, 1) moves to (11, 21,
    // 31) and scales to (22, 63, 31).
    matrixMultiply(&world, world, translation);
    expectPoint(transformPoint({1, 0, 0}, world), {10, 21, 30});
    Matrix left = scaling;
    matrixMultiply(&left, translation, left);
    expectPoint(transformPoint({1, 1, 1}, left), {22, 63, 31});
}

// --- pictures ---

void appendBytes(void* context, void* data, int size) {
    // The writers may hand over one file in several pieces, so each call appends to the vector
    // that encode passes as the context.
    auto* bytes = static_cast<std::vector<unsigned char>*>(context);
    bytes->insert(bytes->end(), static_cast<unsigned char*>(data),
                  static_cast<unsigned char*>(data) + size);
}

// Makes a file image in memory for decodePicture. Any format name other than png, bmp or tga
// yields a JPEG, which drops the alpha and changes colours slightly.
std::vector<unsigned char> encode(const std::string& format, int width, int height) {
    // Red rising to the right, green rising downward, alpha 200.
    std::vector<unsigned char> pixels(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &pixels[(std::size_t(y) * width + x) * 4];
            // Scaled so that the last column reaches exactly 255: at width 100, x = 99 gives 99 *
            // 255 / 99. The max keeps a picture one pixel wide or high from dividing by zero.
            p[0] = (unsigned char)(x * 255 / std::max(1, width - 1));
            p[1] = (unsigned char)(y * 255 / std::max(1, height - 1));
            p[2] = 40;
            p[3] = 200;
        }
    }
    std::vector<unsigned char> bytes;
    if (format == "png") {
        stbi_write_png_to_func(appendBytes, &bytes, width, height, 4, pixels.data(), width * 4);
    } else if (format == "bmp") {
        stbi_write_bmp_to_func(appendBytes, &bytes, width, height, 4, pixels.data());
    } else if (format == "tga") {
        stbi_write_tga_to_func(appendBytes, &bytes, width, height, 4, pixels.data());
    } else {
        stbi_write_jpg_to_func(appendBytes, &bytes, width, height, 4, pixels.data(), 95);
    }
    return bytes;
}

TEST(Picture, SidesRoundUpToPowersOfTwo) {
    // Powers of two, 1 included, must stay as they are; 65 is the first side past 64 and already
    // doubles to 128.
    const int cases[][2] = {{1, 1}, {2, 2}, {3, 4}, {64, 64}, {65, 128}, {100, 128}, {8192, 8192}};
    for (const auto& c : cases) {
        EXPECT_EQ(roundUpToPowerOfTwo(c[0]), c[1]) << c[0];
    }
}

TEST(Picture, PictureLiesUnscaledTopLeftWithTransparentBlackBeyond) {
    std::vector<unsigned char> png = encode("png", 100, 60);
    PaddedPicture picture;
    ASSERT_TRUE(decodePicture(png.data(), png.size(), &picture));
    EXPECT_EQ(picture.width, 100);
    EXPECT_EQ(picture.height, 60);
    EXPECT_EQ(picture.paddedWidth, 128);
    EXPECT_EQ(picture.paddedHeight, 64);
    // Has to hold before any pixel is looked up, because the lambda below indexes with a fixed row
    // length of 128, the padded width rather than the picture's 100.
    ASSERT_EQ(picture.rgba.size(), 128u * 64u * 4u);
    auto pixel = [&](int x, int y) {
        const unsigned char* p = &picture.rgba[(std::size_t(y) * 128 + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{0, 0, 40, 200}));
    EXPECT_EQ(pixel(99, 59), (std::vector<int>{255, 255, 40, 200}));
    EXPECT_EQ(pixel(99, 0), (std::vector<int>{255, 0, 40, 200})); // top row first
    // The first column and the first row past the picture, then a point on the right edge and the
    // far corner of the padding.
    for (auto [x, y] :
         {std::pair{100, 0}, std::pair{127, 30}, std::pair{0, 60}, std::pair{127, 63}}) {
        EXPECT_EQ(pixel(x, y), (std::vector<int>{0, 0, 0, 0})) << x << "," << y;
    }
}

TEST(Picture, CommonFormatsAreRead) {
    for (const char* format : {"png", "bmp", "tga", "jpg"}) {
        SCOPED_TRACE(format);
        // Both sides are one past a power of two, so 33 x 17 pads to 64 x 32. Only sizes are
        // compared, since JPEG does not keep exact colours.
        std::vector<unsigned char> bytes = encode(format, 33, 17);
        PaddedPicture picture;
        ASSERT_TRUE(decodePicture(bytes.data(), bytes.size(), &picture));
        EXPECT_EQ(picture.width, 33);
        EXPECT_EQ(picture.height, 17);
        EXPECT_EQ(picture.paddedWidth, 64);
        EXPECT_EQ(picture.paddedHeight, 32);
    }
}

// A BMP header claiming a picture of the given size, with no pixels behind it.
std::vector<unsigned char> bmpHeader(std::int32_t width, std::int32_t height) {
    std::vector<unsigned char> bytes(54, 0);
    // Stores the value lowest byte first, as BMP requires: 100000 = 0x000186A0 becomes A0 86 01
    // 00.
    auto put32 = [&](int offset, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes[offset + i] = (unsigned char)(value >> (8 * i));
        }
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    // File size and pixel offset are both 54, the 14-byte file header plus the 40-byte info
    // header, so the pixels would start just where the data ends.
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, std::uint32_t(width));
    put32(22, std::uint32_t(height));
    bytes[26] = 1;  // planes
    bytes[28] = 32; // bits per pixel
    return bytes;
}

TEST(Picture, UnreadableOrAbsurdPicturesAreRefused) {
    const std::vector<unsigned char> garbage = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};
    const std::vector<unsigned char> huge = bmpHeader(100000, 100000);
    // A complete, valid PNG, so its width is the only reason to refuse it; the widest side still
    // allowed is accepted further down.
    const std::vector<unsigned char> tooWide = encode("png", maxPictureSide + 1, 1);
    struct Case {
        const char* what;
        const std::vector<unsigned char>* bytes;
    };
    for (Case c : {Case{"garbage", &garbage}, Case{"a 100000 x 100000 header", &huge},
                   Case{"one column too wide", &tooWide}}) {
        PaddedPicture picture;
        EXPECT_FALSE(decodePicture(c.bytes->data(), c.bytes->size(), &picture)) << c.what;
        EXPECT_TRUE(picture.rgba.empty()) << c.what;
    }
    PaddedPicture picture;
    EXPECT_FALSE(decodePicture(nullptr, 0, &picture));
    std::vector<unsigned char> widest = encode("png", maxPictureSide, 1);
    EXPECT_TRUE(decodePicture(widest.data(), widest.size(), &picture));
    EXPECT_FALSE(loadPicture("/nonexistent/picture.png", &picture));
    EXPECT_FALSE(loadPicture(::testing::TempDir().c_str(), &picture)); // a directory
}

} // namespace
