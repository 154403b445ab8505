// The three ways of drawing the frame that the frame benchmark compares. Each
// opens its own window of the given size on the offscreen driver and draws the
// world as it stands; a process opens one of them, once.
#pragma once

#include <string>

bool openOurFrame(int width, int height, std::string* error);
void drawOurFrame(); // renderFrame, then the GPU's work finished

// SDL2's own 2-D renderer: one SDL_RenderCopyEx per sprite.
bool openSdlFrame(int width, int height, std::string* error);
void drawSdlFrame();
const char* sdlRendererName();

// The floor: background and sprites in one draw from one texture atlas.
bool openFloorFrame(int width, int height, std::string* error);
void drawFloorFrame();
