/*
 * Prepares the input of the frame benchmarks: the assets folder, a scene stepped forward, and
 * pictures decoded into memory. enterAssets changes the process's working directory, so relative
 * paths used after it resolve inside the assets folder. prepareFrameScene builds and steps the
 * shared world, and worldSprites then copies its bodies out, so the quads show the world as last
 * stepped.
 */
#include "bench/frame_setup.h"

#include "bench/bench_scene.h"
#include "physics/step.h"
#include "physics/world.h"
#include "settings/settings.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace {

TiXmlDocument benchSettings(settingsFileName);
// Indexed by slot number, which is also the body kind; entry 0 keeps the numbering and is refused
// by spriteFile.
const char* const spriteNames[5] = {"", "ball", "woodcircle", "spring", "stick"};

} // namespace

bool enterAssets() {
    const char* folder = std::getenv("VERLET_ASSETS");
    if (folder == nullptr) {
        folder = "assets";
    }
    if (chdir(folder) != 0) {
        std::fprintf(stderr, "bench: cannot enter the assets folder %s\n", folder);
        return false;
    }
    if (const char* message = loadSettings(benchSettings)) {
        std::fprintf(stderr, "bench: %s\n", message);
        return false;
    }
    return true;
}

void prepareFrameScene(int width, int height) {
    buildBenchScene(frameScene, width, height);
    for (int i = 0; i < frameSceneSteps; ++i) {
        stepWorld();
    }
}

bool loadBenchPicture(const std::string& file, BenchPicture* picture) {
    int channels = 0;
    unsigned char* pixels =
        stbi_load(file.c_str(), &picture->width, &picture->height, &channels, 4);
    if (pixels == nullptr) {
        return false;
    }
    // The product is taken in std::size_t, and the copy lets stb's buffer be freed here: 1024 x
    // 768 pixels give 3,145,728 bytes.
    picture->rgba.assign(pixels, pixels + std::size_t(picture->width) * picture->height * 4);
    stbi_image_free(pixels);
    return true;
}

bool backgroundFile(std::string* file) {
    char path[backgroundPathSize];
    if (findBackgroundPicture(path) != BackgroundLookup::found) {
        return false;
    }
    *file = path;
    return true;
}

bool spriteFile(int slot, std::string* file) {
    char path[spritePathSize];
    // The range test comes first, so spriteNames is not indexed out of bounds.
    if (slot < 1 || slot > 4 || !findSpriteFile(spriteNames[slot], path)) {
        return false;
    }
    *file = path;
    return true;
}

std::vector<SpriteQuad> worldSprites() {
    std::vector<SpriteQuad> quads;
    for (const Body* body : world.bodyList->entries) {
        if (body != nullptr && body->kind >= 1 && body->kind <= 4) {
            quads.push_back(
                {body->kind, body->x, body->y, body->angle, body->scaleX, body->scaleY});
        }
    }
    return quads;
}
