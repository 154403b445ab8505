/*
 * Turns RGBA pictures into PNG files and lays shrunken copies of them out on one labelled sheet.
 * The sheet takes shape in steps: sheetShrinkFactor picks a factor from the frame size,
 * shrinkImage averages a frame down by it, and makeContactSheet pastes the thumbnails into a grid
 * and prints the frame numbers over them. The drawing helpers write straight into the target's
 * pixels, at offset (y * width + x) * 4, so the pixel vector must already have its full size.
 */
#include "tools/capture/capture_outputs.h"

#include "tools/common/media_files.h"

#include <stb/stb_easy_font.h>

#include <algorithm>
#include <cstdint>

int writePng(const std::string& path, const RgbaImage& image) {
    return writePngFile(path, image.width, image.height, image.pixels.data());
}

int sheetShrinkFactor(int width, int height) {
    const int side = std::max(width, height);
    // Rounds the division up so that the longer side fits: 1920 gives (1920 + 271) / 272 = 8 and a
    // thumbnail 240 wide, while 800 would give 3 and is held at 4.
    return std::max(4, (side + sheetTileSide - 1) / sheetTileSide);
}

RgbaImage shrinkImage(const RgbaImage& image, int factor) {
    RgbaImage small;
    // Rounds down but keeps one pixel at least: 1366 by a factor of 6 gives 227, so the last 4
    // columns go into no box.
    small.width = std::max(1, image.width / factor);
    small.height = std::max(1, image.height / factor);
    small.pixels.assign(static_cast<size_t>(small.width) * small.height * 4, 0);
    for (int y = 0; y < small.height; ++y) {
        for (int x = 0; x < small.width; ++x) {
            for (int c = 0; c < 4; ++c) {
                int sum = 0, n = 0;
                // The image bounds cut a box short when a side is smaller than factor; n counts
                // the pixels really summed, so the average stays right, and a box with none gives
                // 0.
                for (int dy = 0; dy < factor && y * factor + dy < image.height; ++dy) {
                    for (int dx = 0; dx < factor && x * factor + dx < image.width; ++dx) {
                        size_t at = (static_cast<size_t>(y * factor + dy) * image.width +
                                     (x * factor + dx)) *
                                        4 +
                                    c;
                        sum += image.pixels[at];
                        ++n;
                    }
                }
                small.pixels[(static_cast<size_t>(y) * small.width + x) * 4 + c] =
                    static_cast<unsigned char>(n ? sum / n : 0);
            }
        }
    }
    return small;
}

namespace {

// right and bottom are exclusive. Clipping to the image first lets a label run over an edge
// without writing outside pixels.
void fillRect(RgbaImage* image, int left, int top, int right, int bottom,
              const unsigned char rgba[4]) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, image->width);
    bottom = std::min(bottom, image->height);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            std::copy(rgba, rgba + 4,
                      &image->pixels[(static_cast<size_t>(y) * image->width + x) * 4]);
        }
    }
}

// stb_easy_font builds its glyphs from axis-aligned quads, so filling each
// quad's bounds draws the text.
void drawLabel(RgbaImage* image, int x, int y, const char* text) {
    static float quads[4 * 4 * 256];
    const int scale = 2;
    int quadCount =
        stb_easy_font_print(0, 0, const_cast<char*>(text), nullptr, quads, sizeof quads);
    const unsigned char shade[4] = {0, 0, 0, 255};
    const unsigned char ink[4] = {255, 255, 255, 255};
    int width = stb_easy_font_width(const_cast<char*>(text)) * scale;
    fillRect(image, x, y, x + width + 6, y + 7 * scale + 6, shade);
    for (int q = 0; q < quadCount; ++q) {
        const float* v = &quads[q * 16]; // four vertices of x, y, z, colour
        // Vertices 0 and 2 are opposite corners, at floats 0 and 8, since a vertex takes the space
        // of four floats.
        int left = static_cast<int>(v[0]) * scale, top = static_cast<int>(v[1]) * scale;
        int right = static_cast<int>(v[8]) * scale, bottom = static_cast<int>(v[9]) * scale;
        fillRect(image, x + 3 + left, y + 3 + top, x + 3 + right, y + 3 + bottom, ink);
    }
}

void blit(RgbaImage* target, const RgbaImage& source, int left, int top) {
    for (int y = 0; y < source.height && top + y < target->height; ++y) {
        for (int x = 0; x < source.width && left + x < target->width; ++x) {
            const unsigned char* from =
                &source.pixels[(static_cast<size_t>(y) * source.width + x) * 4];
            unsigned char* to =
                &target->pixels[(static_cast<size_t>(top + y) * target->width + left + x) * 4];
            std::copy(from, from + 3, to);
            to[3] = 255;
        }
    }
}

} // namespace

RgbaImage makeContactSheet(const std::vector<SheetFrame>& frames) {
    RgbaImage sheet;
    if (frames.empty()) {
        return sheet;
    }
    const int gap = 4;
    const int columns = std::min<int>(6, static_cast<int>(frames.size()));
    // Rounds up to whole rows: 8 frames make 6 columns and (8 + 5) / 6 = 2 rows.
    const int rows = (static_cast<int>(frames.size()) + columns - 1) / columns;
    // The first thumbnail sets the cell size for the whole sheet; a larger one later would run
    // into its neighbours.
    const int cellWidth = frames[0].thumbnail.width, cellHeight = frames[0].thumbnail.height;
    sheet.width = columns * (cellWidth + gap) + gap;
    sheet.height = rows * (cellHeight + gap) + gap;
    sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, 0);
    const unsigned char paper[4] = {32, 32, 36, 255};
    fillRect(&sheet, 0, 0, sheet.width, sheet.height, paper);
    for (size_t i = 0; i < frames.size(); ++i) {
        int left = gap + static_cast<int>(i % columns) * (cellWidth + gap);
        int top = gap + static_cast<int>(i / columns) * (cellHeight + gap);
        blit(&sheet, frames[i].thumbnail, left, top);
        char label[32];
        std::snprintf(label, sizeof label, "%d", frames[i].frame);
        drawLabel(&sheet, left, top, label);
    }
    return sheet;
}
