// The asset generator's output groups. Each writes its files into a folder
// and returns false when a file could not be written.
#pragma once

#include "tools/assetgen/paint.h"

#include <string>

bool writeWoodPictures(const std::string& folder);      // woodcircle.png, stick.png
bool writeBallPicture(const std::string& folder);       // ball.png
bool writeSpringPicture(const std::string& folder);     // spring.png
bool writeBackgroundPicture(const std::string& folder); // background.png
bool writeSounds(const std::string& folder);            // knock.wav, bounce.wav, thud.wav
bool writeIcons(const std::string& folder);             // icons/icon-N.png

// Colour of wood whose grain runs along u; v runs across the grain. Both are
// in pixels of the picture being drawn, so the grain has a fixed real size.
Color woodColor(float u, float v, uint32_t seed);
