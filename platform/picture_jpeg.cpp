// JPEG files through libjpeg-turbo's libjpeg API: every colour space becomes
// RGBA. A file cut short or with corrupt data is refused with the library's
// reason, where the library would fill in what is missing and go on.

#include "platform/picture_decoders.h"

#include <cstdio> // jpeglib.h needs FILE
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>

namespace {

// Beyond this many scans a progressive file takes far longer than its pixels
// are worth; libjpeg would read them all.
constexpr int maxScans = 256;
// A progressive file holds every coefficient of the picture while it is read:
// beyond this libjpeg refuses it (it has no backing store to spill to).
constexpr long maxWorkingBytes = 512L << 20;

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf back;
    char problem[JMSG_LENGTH_MAX];
};

[[noreturn]] void failed(j_common_ptr jpeg) {
    auto* errors = reinterpret_cast<JpegErrors*>(jpeg->err);
    jpeg->err->format_message(jpeg, errors->problem);
    std::longjmp(errors->back, 1);
}

// The warnings that mean the picture is not all there.
bool picturePartlyMissing(int code) {
    switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
        return true;
    default:
        return false;
    }
}

void message(j_common_ptr jpeg, int level) {
    if (level < 0 && picturePartlyMissing(jpeg->err->msg_code)) {
        failed(jpeg);
    }
}

void countScans(j_common_ptr jpeg) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(jpeg);
    if (decompress->input_scan_number > maxScans) {
        std::snprintf(reinterpret_cast<JpegErrors*>(jpeg->err)->problem, JMSG_LENGTH_MAX,
                      "more than %d scans", maxScans);
        std::longjmp(reinterpret_cast<JpegErrors*>(jpeg->err)->back, 1);
    }
}

// Adobe's CMYK, stored inverted (as libjpeg gives it for CMYK and YCCK files):
// each colour scaled by the black.
void cmykToRgba(unsigned char* row, int width) {
    for (int x = 0; x < width; ++x) {
        unsigned char* pixel = row + 4 * x;
        const unsigned black = pixel[3];
        for (int c = 0; c < 3; ++c) {
            pixel[c] = (unsigned char)((pixel[c] * black + 127) / 255);
        }
        pixel[3] = 255;
    }
}

struct Jpeg {
    jpeg_decompress_struct decompress;
    JpegErrors errors;
    jpeg_progress_mgr progress;
};

void start(Jpeg* jpeg, const unsigned char* data, std::size_t size) {
    jpeg->decompress.err = jpeg_std_error(&jpeg->errors.manager);
    jpeg->errors.manager.error_exit = failed;
    jpeg->errors.manager.emit_message = message;
    jpeg_create_decompress(&jpeg->decompress);
    jpeg->decompress.mem->max_memory_to_use = maxWorkingBytes;
    jpeg->progress.progress_monitor = countScans;
    jpeg->decompress.progress = &jpeg->progress;
    jpeg_mem_src(&jpeg->decompress, data, (unsigned long)size);
    jpeg_read_header(&jpeg->decompress, TRUE);
}

// Only what needs no cleanup lives in the frames setjmp returns to.
void decodeInto(Jpeg* jpeg, PaddedPicture* picture) {
    jpeg_decompress_struct& decompress = jpeg->decompress;
    const bool cmyk =
        decompress.jpeg_color_space == JCS_CMYK || decompress.jpeg_color_space == JCS_YCCK;
    decompress.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&decompress);
    const int width = int(decompress.output_width), height = int(decompress.output_height);
    if (width < 1 || height < 1 || width > maxPictureSide || height > maxPictureSide ||
        decompress.output_components != 4) {
        std::snprintf(jpeg->errors.problem, JMSG_LENGTH_MAX, "an output of %d x %d pixels", width,
                      height);
        std::longjmp(jpeg->errors.back, 1);
    }
    startPaddedPicture(width, height, picture);
    while (decompress.output_scanline < decompress.output_height) {
        JSAMPROW row = paddedRow(picture, int(decompress.output_scanline));
        jpeg_read_scanlines(&decompress, &row, 1);
        if (cmyk) {
            cmykToRgba(row, width);
        }
    }
    jpeg_finish_decompress(&decompress);
}

// The header's sides, and the picture when one is asked for.
bool readJpeg(const unsigned char* data, std::size_t size, long long* width, long long* height,
              PaddedPicture* picture, std::string* problem) {
    Jpeg jpeg{};
    if (setjmp(jpeg.errors.back)) {
        jpeg_destroy_decompress(&jpeg.decompress);
        if (picture) {
            *picture = PaddedPicture{};
        }
        *problem = jpeg.errors.problem;
        return false;
    }
    start(&jpeg, data, size);
    *width = jpeg.decompress.image_width;
    *height = jpeg.decompress.image_height;
    if (picture) {
        decodeInto(&jpeg, picture);
    }
    jpeg_destroy_decompress(&jpeg.decompress);
    return true;
}

} // namespace

bool readJpegSize(const unsigned char* data, std::size_t size, long long* width, long long* height,
                  std::string* problem) {
    return readJpeg(data, size, width, height, nullptr, problem);
}

bool decodeJpeg(const unsigned char* data, std::size_t size, PaddedPicture* picture,
                std::string* problem) {
    long long width = 0, height = 0;
    return readJpeg(data, size, &width, &height, picture, problem);
}
