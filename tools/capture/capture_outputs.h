// What a capture run writes: frame pictures, a contact sheet, the sound mix and
// the body trace.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels; // top row first, 4 bytes a pixel
};

// Each writer returns 0, or the errno of the failure; a file that could not be
// written whole is not left behind (output_file.h).
int writePng(const std::string& path, const RgbaImage& image);

// A box-filtered copy 1/factor the size.
RgbaImage shrinkImage(const RgbaImage& image, int factor);

// The contact sheet holds at most this many frames, each shrunk to at most
// sheetTileSide pixels a side, so that it stays a picture of bounded size.
constexpr int maxSheetFrames = 120;
constexpr int sheetTileSide = 272;
// By 4, or by more for a frame whose longer side would not fit in a tile.
int sheetShrinkFactor(int width, int height);

struct SheetFrame {
    int frame;
    RgbaImage thumbnail;
};
// A grid of thumbnails in frame order, each labelled with its frame number.
RgbaImage makeContactSheet(const std::vector<SheetFrame>& frames);
