// The sprite table and the loading of the sprite pictures named in the settings.
#include "render/sprites.h"

#include "base/fatal_error.h"
#include "base/full_path.h"
#include "settings/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

static_assert(spritePathSize == spritePathLength, "the settings reader fills the table's path");

SpriteTable spriteTable;

namespace {

constexpr unsigned quadVertexCount = 4;

// The records go at a normal exit; their graphics resources went with
// releaseSprites when the window closed.
void deleteSpriteRecords() {
    for (Sprite*& sprite : spriteTable.slots) {
        delete sprite;
    }
}

} // namespace

void setUpSpriteTable() {
    for (Sprite*& sprite : spriteTable.slots) {
        sprite = nullptr;
    }
    std::atexit(deleteSpriteRecords);
}

int loadSprite(SpriteTable& table, int slot, const char* name) {
    // The report names the sprite, not the file, whatever went wrong.
    char file[spritePathSize];
    if (!findSpriteFile(name, file)) {
        const std::string wanted = std::string("no <sprite name=\"") + name +
                                   "\"> with a file (at most 259 characters) in <sprites>";
        noteErrorDetail("%s", pathProblem(settingsFileName, wanted).c_str());
        fatalError("Cannot load sprite \"%s\".\n", name);
    }
    int loaded = createSprite(table, slot, file);
    if (!loaded) {
        noteErrorDetail("%s", pathProblem(file, textureFileProblem()).c_str());
        fatalError("Cannot load sprite \"%s\".\n", name);
    }
    return loaded;
}

int createSprite(SpriteTable& table, int slot, const char* file) {
    // A record an earlier start-up in this process left here was released at
    // its end (releaseSprites) and holds nothing any more.
    delete table.slots[slot];
    Sprite* sprite = new Sprite{};
    matrixIdentity(&sprite->world);
    // The record stays in its slot even when the load fails: the teardown
    // after the report releases whatever it holds.
    table.slots[slot] = sprite;
    std::snprintf(table.path, sizeof table.path, "%s", file);
    return loadSpriteTexture(table.device, table.path, sprite);
}

int loadSpriteTexture(GraphicsDevice* device, const char* file, Sprite* sprite) {
    // A full mipmap chain, so that sprites drawn smaller than their picture
    // still filter smoothly.
    if (!createTextureFromFile(device, file, 0, &sprite->imageInfo, &sprite->texture)) {
        sprite->texture = nullptr;
        return 0;
    }
    if (!createVertexBuffer(device, quadVertexCount * sizeof(TexturedVertex),
                            &sprite->vertexBuffer)) {
        return 0;
    }
    // As many units as the picture has pixels, centred on the sprite's origin,
    // upright; the first triangle turns clockwise on screen so it is not culled.
    float halfWidth = float(sprite->imageInfo.width) * 0.5f;
    float halfHeight = float(sprite->imageInfo.height) * 0.5f;
    const TexturedVertex quad[quadVertexCount] = {
        {halfWidth, halfHeight, 0.0f, 1.0f, 0.0f},   // top right
        {halfWidth, -halfHeight, 0.0f, 1.0f, 1.0f},  // bottom right
        {-halfWidth, halfHeight, 0.0f, 0.0f, 0.0f},  // top left
        {-halfWidth, -halfHeight, 0.0f, 0.0f, 1.0f}, // bottom left
    };
    void* contents = nullptr;
    if (!lockVertexBuffer(sprite->vertexBuffer, &contents)) {
        return 0;
    }
    std::memcpy(contents, quad, sizeof quad);
    unlockVertexBuffer(sprite->vertexBuffer);
    return 1;
}

void releaseSprites(SpriteTable& table) {
    for (Sprite* sprite : table.slots) {
        if (!sprite) {
            continue;
        }
        // Nulled, so that a record a later start-up does not fill again
        // (its load failed) is not released twice.
        if (sprite->vertexBuffer) {
            releaseVertexBuffer(sprite->vertexBuffer);
            sprite->vertexBuffer = nullptr;
        }
        if (sprite->texture) {
            releaseTexture(sprite->texture);
            sprite->texture = nullptr;
        }
    }
}
