// What an X window shows, read back from the X server. Kept apart so that no
// X header meets gtest.
#pragma once

#include <vector>

struct SDL_Window;

// The window's pixels, top row first, 4 bytes a pixel (alpha 255), once the
// X server has done everything sent to it so far; false off X11.
bool readWindowPixels(SDL_Window* window, int width, int height, std::vector<unsigned char>* rgba);
