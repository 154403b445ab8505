// What the frame benchmarks share: the sizes, the scene, the default assets,
// and the sprites of the built world as plain quads for the alternatives.
#pragma once

#include <string>
#include <vector>

constexpr int frameScene = 6;       // the most sprites
constexpr int frameSceneSteps = 60; // one second in: the wheels are falling, sprites turned

struct FrameSize {
    int width, height;
};
constexpr FrameSize frameSizes[] = {{1024, 768}, {1920, 1080}, {3840, 2160}};
constexpr int frameSizeCount = 3;

// Enters the default assets folder (VERLET_ASSETS, else ./assets) and loads
// its settings; false with a message on standard error when it cannot.
bool enterAssets();

// Builds the frame scene for a window of that size and steps it a second.
void prepareFrameScene(int width, int height);

// A picture of the default assets, decoded to RGBA, top row first.
struct BenchPicture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};
bool loadBenchPicture(const std::string& file, BenchPicture* picture);

// The files of the background and of sprite slots 1 to 4 as the settings name them.
bool backgroundFile(std::string* file);
bool spriteFile(int slot, std::string* file);

// One body of the world's list that a sprite draws, in drawing order.
struct SpriteQuad {
    int slot; // 1 to 4
    float x, y, angle, scaleX, scaleY;
};
std::vector<SpriteQuad> worldSprites();
