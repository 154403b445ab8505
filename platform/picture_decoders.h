// The decoders behind the picture loader, one for each kind of file: each
// reads the sides a header claims, and decodes into a padded picture once the
// loader has accepted them. On failure *problem says why, in the decoder's
// own words.
#pragma once

#include "platform/picture.h"

#include <cstddef>
#include <string>

enum class PictureKind { png, jpeg, other };

// PNG and JPEG by their signatures; the rest is for stb_image (BMP, TGA).
PictureKind pictureKind(const unsigned char* data, std::size_t size);

bool readPngSize(const unsigned char* data, std::size_t size, long long* width, long long* height,
                 std::string* problem);
bool decodePng(const unsigned char* data, std::size_t size, PaddedPicture* picture,
               std::string* problem);

bool readJpegSize(const unsigned char* data, std::size_t size, long long* width, long long* height,
                  std::string* problem);
bool decodeJpeg(const unsigned char* data, std::size_t size, PaddedPicture* picture,
                std::string* problem);

// BMP and TGA.
bool readStbSize(const unsigned char* data, std::size_t size, long long* width, long long* height,
                 std::string* problem);
bool decodeStb(const unsigned char* data, std::size_t size, PaddedPicture* picture,
               std::string* problem);

// Makes picture a zeroed padded image of these sides (each from 1 to
// maxPictureSide), for a decoder to write its rows into.
void startPaddedPicture(int width, int height, PaddedPicture* picture);
// Where row y of the picture starts.
unsigned char* paddedRow(PaddedPicture* picture, int y);
