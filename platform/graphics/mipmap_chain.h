// What every graphics backend makes of a padded picture (picture.h) for its
// texture: the mipmap chain, each level a 2 x 2 box filter of the one above,
// so that a sprite drawn smaller than its picture looks the same everywhere,
// and the opaque corner the cover analysis (graphics_cover.h) reads.
#pragma once

#include "platform/picture.h"

#include <functional>
#include <vector>

// Levels of the complete chain of a width x height top level: down to 1 x 1.
int fullChainLength(int width, int height);
// The levels a texture asked for with mipLevels gets: 0 for the complete
// chain, otherwise that many, never more than the complete chain.
int chainLength(unsigned mipLevels, int width, int height);

// Hands each level, from the top (level 0, the padded picture itself) down,
// to take: its number, its sides and its pixels, 4 bytes a pixel (RGBA), top
// row first.
using TakeLevel = std::function<void(int level, int width, int height, const unsigned char* rgba)>;
void forEachMipLevel(const PaddedPicture& picture, int levels, const TakeLevel& take);

// The picture's own size when every one of its pixels is opaque, else 0 x 0.
void opaqueCorner(const PaddedPicture& picture, int* width, int* height);
