// Picture files that are broken, short or lying, as the texture layer loads
// them; each found by fuzzing or listed as a bad input, with its outcome.

#include "platform/picture.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> readFixture(const char* name) {
    std::string path = std::string(VERLET_FIXTURES) + "/" + name;
    std::vector<unsigned char> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        ADD_FAILURE() << "missing fixture " << path;
        return bytes;
    }
    int c;
    while ((c = std::fgetc(file)) != EOF) {
        bytes.push_back(static_cast<unsigned char>(c));
    }
    std::fclose(file);
    return bytes;
}

std::vector<unsigned char> pngHeader(unsigned width, unsigned height) {
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                      0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    for (unsigned side : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            png.push_back(static_cast<unsigned char>(side >> shift));
        }
    }
    png.insert(png.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0}); // RGBA, a wrong CRC, no data
    return png;
}

} // namespace

// Found by fuzzing: a JPEG Huffman table whose 16 counts add up to more than
// 256 codes makes stb_image write past the table (caught by the bounds check
// of the sanitized build). Such a file must be refused before stb sees it.
TEST(PictureFiles, JpegHuffmanTableWithTooManyCodesIsRefused) {
    // The second begins with a fill byte before its start marker; the third
    // has its table before any frame header, where reading the size alone
    // already builds it.
    for (const char* name : {"jpeg-huffman-overflow.jpg", "jpeg-huffman-overflow-after-fill.jpg",
                             "jpeg-huffman-overflow-in-header.jpg"}) {
        SCOPED_TRACE(name);
        std::vector<unsigned char> jpeg = readFixture(name);
        PaddedPicture picture;
        int width = 0, height = 0;
        EXPECT_FALSE(readPictureSize(jpeg.data(), jpeg.size(), &width, &height));
        EXPECT_FALSE(decodePicture(jpeg.data(), jpeg.size(), &picture));
    }
}

// Found by fuzzing: a JPEG that ends before its scan fills the picture leaves
// stb_image's buffers partly unwritten, and their old contents became pixels,
// so the same file gave different pictures. malloc's perturbation fills fresh
// blocks with a different byte for each decode.
TEST(PictureFiles, BrokenJpegGivesTheSamePictureWhateverTheHeapHeld) {
    std::vector<unsigned char> jpeg = readFixture("jpeg-unwritten-scan.jpg");
    PaddedPicture first, second;
    mallopt(M_PERTURB, 0x11);
    bool firstDecoded = decodePicture(jpeg.data(), jpeg.size(), &first);
    mallopt(M_PERTURB, 0xEE);
    bool secondDecoded = decodePicture(jpeg.data(), jpeg.size(), &second);
    mallopt(M_PERTURB, 0);
    EXPECT_EQ(firstDecoded, secondDecoded);
    EXPECT_EQ(first.rgba, second.rgba);
}

// An 8-bit BMP of two pixels whose palette has one entry (red): its first pixel
// uses that entry, its second an index the palette does not have.
std::vector<unsigned char> bmpWithOneColour(long paletteOffset) {
    std::vector<unsigned char> bmp(54 + 4 + 4, 0);
    bmp[0] = 'B', bmp[1] = 'M';
    for (int i = 0; i < 4; ++i) {
        bmp[10 + i] = (unsigned char)(paletteOffset >> (8 * i));
    }
    bmp[14] = 40, bmp[18] = 2, bmp[22] = 1, bmp[26] = 1, bmp[28] = 8;
    bmp[54 + 2] = 0xFF;         // palette entry 0: blue, green, red, unused
    bmp[58] = 0, bmp[59] = 200; // the two pixels' indices, and row padding
    return bmp;
}

// Written over the stack where the decoder's palette table will lie.
void scribbleOnTheStack(unsigned char value) {
    volatile unsigned char scribble[64 * 1024];
    for (unsigned char& byte : const_cast<unsigned char(&)[64 * 1024]>(scribble)) {
        byte = value;
    }
}

// Found by fuzzing: stb looks a BMP's pixels up in a palette table on its
// stack without checking the palette has that entry, so an index beyond a
// short palette showed whatever the stack held. Such palettes are completed
// with black; a palette of negative length (its pixel data before it) is refused.
TEST(PictureFiles, PixelsBeyondAShortBmpPaletteAreBlack) {
    std::vector<unsigned char> bmp = bmpWithOneColour(58);
    for (unsigned char garbage : {0x5A, 0xC3}) {
        scribbleOnTheStack(garbage);
        PaddedPicture picture;
        ASSERT_TRUE(decodePicture(bmp.data(), bmp.size(), &picture));
        const unsigned char red[] = {255, 0, 0, 255}, black[] = {0, 0, 0, 255};
        EXPECT_TRUE(std::equal(red, red + 4, &picture.rgba[0]));
        EXPECT_TRUE(std::equal(black, black + 4, &picture.rgba[4]));
    }
    PaddedPicture refused;
    std::vector<unsigned char> behind = bmpWithOneColour(40);
    EXPECT_FALSE(decodePicture(behind.data(), behind.size(), &refused));

    std::vector<unsigned char> found = readFixture("bmp-short-palette.bmp");
    PaddedPicture first, second;
    scribbleOnTheStack(0x11);
    bool firstDecoded = decodePicture(found.data(), found.size(), &first);
    scribbleOnTheStack(0xEE);
    bool secondDecoded = decodePicture(found.data(), found.size(), &second);
    EXPECT_EQ(firstDecoded, secondDecoded);
    EXPECT_EQ(first.rgba, second.rgba);
}

TEST(PictureFiles, EmptyTruncatedAndLyingFilesAreRefused) {
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    std::vector<unsigned char> bmp = {'B', 'M'};
    bmp.resize(54, 0);
    bmp[10] = 54, bmp[14] = 40, bmp[18] = 0x10, bmp[22] = 0x10, bmp[26] = 1, bmp[28] = 24;
    const Case cases[] = {
        {"empty", {}},
        {"one byte", {0x89}},
        {"PNG signature only", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}},
        {"PNG header without pixels", pngHeader(16, 16)},
        {"PNG claiming 0 x 16", pngHeader(0, 16)},
        {"PNG claiming 100000 x 1", pngHeader(100000, 1)},
        {"PNG claiming 4294967295 square", pngHeader(0xFFFFFFFF, 0xFFFFFFFF)},
        {"text", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaddedPicture picture;
        EXPECT_FALSE(decodePicture(c.bytes.data(), c.bytes.size(), &picture));
    }
    // stb reads the missing bytes of a BMP (or TGA) as zeros: a file cut short
    // after its header loads, black where the pixels are missing.
    PaddedPicture cut;
    ASSERT_TRUE(decodePicture(bmp.data(), bmp.size(), &cut));
    EXPECT_EQ(cut.width, 16);
    EXPECT_EQ(cut.rgba[0] | cut.rgba[1] | cut.rgba[2], 0);
}

// The size the file gives is the size the checks and the message see.
TEST(PictureFiles, SizesAreTakenAsTheFileMeansThem) {
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* problem;
    } tooLarge[] = {
        {"PNG of 8193 x 1", pngHeader(8193, 1),
         "8193 x 1 pixels; each side must be from 1 to 8192"},
        {"PNG of 1 x 8193", pngHeader(1, 8193),
         "1 x 8193 pixels; each side must be from 1 to 8192"},
    };
    for (const auto& c : tooLarge) {
        SCOPED_TRACE(c.name);
        PaddedPicture picture;
        EXPECT_FALSE(decodePicture(c.bytes.data(), c.bytes.size(), &picture));
        EXPECT_STREQ(pictureProblem(), c.problem);
    }
    // 2 x 2, 24 bits, stored top row first (a negative height): red and green
    // on top, blue and white below, each row padded to 8 bytes.
    std::vector<unsigned char> bmp = {'B', 'M'};
    bmp.resize(54, 0);
    bmp[10] = 54, bmp[14] = 40, bmp[18] = 2, bmp[26] = 1, bmp[28] = 24;
    const std::int32_t height = -2;
    for (int i = 0; i < 4; ++i) {
        bmp[22 + i] = static_cast<unsigned char>(static_cast<std::uint32_t>(height) >> (8 * i));
    }
    bmp.insert(bmp.end(), {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0});
    PaddedPicture picture;
    ASSERT_TRUE(decodePicture(bmp.data(), bmp.size(), &picture)) << pictureProblem();
    EXPECT_EQ(picture.width, 2);
    EXPECT_EQ(picture.height, 2);
    const std::size_t row = std::size_t(picture.paddedWidth) * 4;
    EXPECT_EQ(std::vector<unsigned char>(picture.rgba.begin(), picture.rgba.begin() + 3),
              (std::vector<unsigned char>{255, 0, 0}));
    EXPECT_EQ(
        std::vector<unsigned char>(picture.rgba.begin() + row, picture.rgba.begin() + row + 3),
        (std::vector<unsigned char>{0, 0, 255}));
}

TEST(PictureFiles, MissingFilesAndDirectoriesAreRefused) {
    PaddedPicture picture;
    EXPECT_FALSE(loadPicture("/nonexistent/ball.png", &picture));
    EXPECT_FALSE(loadPicture(::testing::TempDir().c_str(), &picture)); // a directory
    EXPECT_FALSE(loadPicture("", &picture));
    EXPECT_FALSE(loadPicture(nullptr, &picture));
}
