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

// Found by fuzzing an earlier JPEG reader: a JPEG Huffman table whose 16
// counts add up to more than 256 codes made it write past the table.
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

// Found by fuzzing: a broken file whose decoder leaves parts of its buffers
// unwritten must not turn their old contents into pixels (a JPEG that ends
// before its scan fills the picture, in an earlier JPEG reader; a short TGA in
// stb's). malloc's perturbation fills fresh blocks with a different byte for
// each decode.
TEST(PictureFiles, BrokenFilesGiveTheSamePictureWhateverTheHeapHeld) {
    for (const char* name : {"jpeg-unwritten-scan.jpg", "tga-unwritten-rows.tga"}) {
        SCOPED_TRACE(name);
        std::vector<unsigned char> bytes = readFixture(name);
        PaddedPicture first, second;
        mallopt(M_PERTURB, 0x11);
        bool firstDecoded = decodePicture(bytes.data(), bytes.size(), &first);
        mallopt(M_PERTURB, 0xEE);
        bool secondDecoded = decodePicture(bytes.data(), bytes.size(), &second);
        mallopt(M_PERTURB, 0);
        EXPECT_EQ(firstDecoded, secondDecoded);
        EXPECT_EQ(first.rgba, second.rgba);
    }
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

// The first words after "cannot be decoded" name the kind of file its first
// bytes say it is, and that kind's decoder says what is wrong with it.
TEST(PictureFiles, BrokenPngAndJpegFilesAreRefusedWithTheirDecodersReason) {
    const std::vector<unsigned char> jpeg = readFixture("small-4x4.jpg");
    const std::vector<unsigned char> png = readFixture("small-3x5.png");
    std::vector<unsigned char> badData = png, badHeader = png;
    badHeader[23] ^= 0x01; // the height changed under the header's checksum
    const std::size_t idat =
        std::size_t(std::search(png.begin(), png.end(), "IDAT", "IDAT" + 4) - png.begin());
    badData[idat + 4] ^= 0xFF; // the compressed stream's first byte
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* problem;
    } cases[] = {
        {"JPEG cut in its scan",
         {jpeg.begin(), jpeg.end() - 20},
         "cannot be decoded: JPEG: Premature end of JPEG file"},
        {"JPEG cut in its header",
         {jpeg.begin(), jpeg.begin() + 100},
         "cannot be decoded: JPEG: Premature end of JPEG file"},
        {"JPEG whose scan runs into a marker (found by fuzzing)",
         readFixture("jpeg-stb-grow-buffer-shift.jpg"),
         "cannot be decoded: JPEG: Corrupt JPEG data: premature end of data segment"},
        {"JPEG start marker alone",
         {0xFF, 0xD8},
         "cannot be decoded: JPEG: Premature end of JPEG file"},
        {"PNG cut in its data",
         {png.begin(), png.end() - 20},
         "cannot be decoded: PNG: the file ends before its picture does"},
        {"PNG whose header fails its checksum", badHeader,
         "cannot be decoded: PNG: IHDR: CRC error"},
        {"PNG whose compressed data is broken", badData,
         "cannot be decoded: PNG: IDAT: invalid window size (libpng)"},
        {"PNG signature alone",
         {png.begin(), png.begin() + 8},
         "cannot be decoded: PNG: the file ends or its header chunk is missing before the "
         "picture's size"},
        {"text",
         {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'},
         "cannot be decoded: not a PNG, JPEG, BMP or TGA file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PaddedPicture picture;
        EXPECT_FALSE(decodePicture(c.bytes.data(), c.bytes.size(), &picture));
        EXPECT_STREQ(pictureProblem(), c.problem);
        EXPECT_TRUE(picture.rgba.empty());
    }
    PaddedPicture whole;
    ASSERT_TRUE(decodePicture(jpeg.data(), jpeg.size(), &whole)) << pictureProblem();
    ASSERT_TRUE(decodePicture(png.data(), png.size(), &whole)) << pictureProblem();
    EXPECT_EQ(whole.width, 3);
    EXPECT_EQ(whole.height, 5);
}

TEST(PictureFiles, MissingFilesAndDirectoriesAreRefused) {
    PaddedPicture picture;
    EXPECT_FALSE(loadPicture("/nonexistent/ball.png", &picture));
    EXPECT_FALSE(loadPicture(::testing::TempDir().c_str(), &picture)); // a directory
    EXPECT_FALSE(loadPicture("", &picture));
    EXPECT_FALSE(loadPicture(nullptr, &picture));
}

// A file standing for a picture of the given sides whose header alone is
// there: the budget is checked before anything is decoded.
std::string writeHeaderOnly(const char* name, unsigned width, unsigned height) {
    std::string path = ::testing::TempDir() + "picture_budget_" + name + ".png";
    std::vector<unsigned char> png = pngHeader(width, height);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (file) {
        std::fwrite(png.data(), 1, png.size(), file);
        std::fclose(file);
    }
    return path;
}

TEST(PictureFiles, PicturesAreHeldWithinTheirBudget) {
    // Padded sides, and every level of the chain down to 1 x 1 unless fewer
    // are asked for.
    EXPECT_EQ(heldPictureBytes(8192, 8192, 1), std::uint64_t{256} << 20);
    EXPECT_EQ(heldPictureBytes(100, 60, 1), 128u * 64u * 4u);
    EXPECT_EQ(heldPictureBytes(3, 1, 0), (4u + 2u + 1u) * 4u);
    EXPECT_EQ(heldPictureBytes(3, 1, 32), (4u + 2u + 1u) * 4u);
    EXPECT_EQ(heldPictureBytes(8192, 8192, 0), 357913940u);

    PictureBudget budget;
    PaddedPicture picture;
    std::uint64_t bytes = 0;
    // The largest picture with its chain is more than the budget by itself;
    // without the chain it fits, once.
    const std::string largest = writeHeaderOnly("largest", 8192, 8192);
    EXPECT_FALSE(loadPictureWithin(largest.c_str(), 0, &budget, &picture, &bytes));
    EXPECT_STREQ(pictureProblem(),
                 "8192 x 8192 pixels take 342 MiB padded and with their mipmaps, and the "
                 "pictures loaded before it 0 MiB; all pictures together may take 256 MiB");
    EXPECT_EQ(budget.held, 0u);
    EXPECT_TRUE(picture.rgba.empty());

    // A picture that fits is charged, one that would pass the budget is
    // refused, and what is given back makes room again.
    const std::string small = std::string(VERLET_FIXTURES) + "/small-3x5.png";
    budget.held = pictureBudgetBytes - heldPictureBytes(3, 5, 0);
    ASSERT_TRUE(loadPictureWithin(small.c_str(), 0, &budget, &picture, &bytes)) << pictureProblem();
    EXPECT_EQ(bytes, heldPictureBytes(3, 5, 0));
    EXPECT_EQ(budget.held, pictureBudgetBytes);
    EXPECT_FALSE(loadPictureWithin(small.c_str(), 1, &budget, &picture, &bytes));
    EXPECT_STREQ(pictureProblem(), "3 x 5 pixels take 1 MiB padded and with their mipmaps, and "
                                   "the pictures loaded before it 256 MiB; all pictures "
                                   "together may take 256 MiB");
    givePictureBytesBack(&budget, heldPictureBytes(3, 5, 0));
    EXPECT_TRUE(loadPictureWithin(small.c_str(), 1, &budget, &picture, &bytes));
    // A refused size is still refused as such, before the budget.
    const std::string wide = writeHeaderOnly("wide", 8193, 1);
    EXPECT_FALSE(loadPictureWithin(wide.c_str(), 1, &budget, &picture, &bytes));
    EXPECT_STREQ(pictureProblem(), "8193 x 1 pixels; each side must be from 1 to 8192");
}
