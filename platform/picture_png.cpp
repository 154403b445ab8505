// PNG files through libpng: every colour type and bit depth becomes 8-bit
// RGBA, as the file stores it (no gamma is applied), 16-bit samples by their
// high byte.

#include "platform/picture_decoders.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace {

const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct PngInput {
    const unsigned char* data;
    std::size_t size;
    std::size_t at;
    std::string problem;
};

void readBytes(png_structp png, png_bytep into, png_size_t count) {
    auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
    if (count > input->size - input->at) {
        png_error(png, "the file ends before its picture does");
    }
    std::memcpy(into, input->data + input->at, count);
    input->at += count;
}

void failed(png_structp png, png_const_charp message) {
    static_cast<PngInput*>(png_get_error_ptr(png))->problem = message;
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

std::uint32_t bigEndian(const unsigned char* at) {
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 |
           at[3];
}

// To 8-bit RGBA whatever the file holds.
void askForRgba(png_structp png, png_infop info) {
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
    }
    if (bitDepth == 16) {
        png_set_strip_16(png);
    }
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER); // no effect where there is alpha
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

// Only what needs no cleanup lives in the frame setjmp returns to.
bool decodeInto(png_structp png, png_infop info, PngInput* input, PaddedPicture* picture,
                std::vector<png_bytep>* rows) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_read_fn(png, input, readBytes);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // The loader checked the sides in the header; libpng read the same bytes.
    if (width < 1 || height < 1 || width > png_uint_32(maxPictureSide) ||
        height > png_uint_32(maxPictureSide)) {
        png_error(png, "the picture's sides changed while it was read");
    }
    askForRgba(png, info);
    if (png_get_rowbytes(png, info) != png_size_t(width) * 4) {
        png_error(png, "a colour type that does not become RGBA");
    }
    startPaddedPicture(int(width), int(height), picture);
    rows->resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        (*rows)[y] = paddedRow(picture, int(y));
    }
    png_read_image(png, rows->data());
    return true;
}

} // namespace

PictureKind pictureKind(const unsigned char* data, std::size_t size) {
    if (size >= sizeof signature && std::memcmp(data, signature, sizeof signature) == 0) {
        return PictureKind::png;
    }
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) {
        return PictureKind::jpeg;
    }
    return PictureKind::other;
}

// From the header chunk's bytes, whatever its checksum, so that a refused
// size is named even in a broken file.
bool readPngSize(const unsigned char* data, std::size_t size, long long* width, long long* height,
                 std::string* problem) {
    if (size < 24 || bigEndian(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0) {
        *problem = "the file ends or its header chunk is missing before the picture's size";
        return false;
    }
    *width = bigEndian(data + 16);
    *height = bigEndian(data + 20);
    return true;
}

bool decodePng(const unsigned char* data, std::size_t size, PaddedPicture* picture,
               std::string* problem) {
    PngInput input{data, size, 0, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &input, failed, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        *problem = "out of memory";
        return false;
    }
    std::vector<png_bytep> rows;
    const bool decoded = decodeInto(png, info, &input, picture, &rows);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!decoded) {
        *picture = PaddedPicture{};
        *problem = input.problem;
    }
    return decoded;
}
