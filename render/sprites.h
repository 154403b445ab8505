// The sprite table that a Body's kind indexes, and the loading of its pictures.
#pragma once

#include "physics/world.h"
#include "platform/graphics/graphics.h"

constexpr int spriteSlotCount = 512;
constexpr int spritePathLength = 260;

struct Sprite {
    Texture* texture;           // null again after a failed load
    PictureInfo imageInfo;      // the picture file's own size, which sizes the quad
    VertexBuffer* vertexBuffer; // the quad: 4 TexturedVertex
    Matrix world;               // the world transform of the latest draw
    Matrix scratch;             // drawSprite's working matrix
};

struct SpriteTable {
    Sprite* slots[spriteSlotCount]; // null: empty, nothing is drawn for that kind
    char path[spritePathLength];    // the file of the sprite loaded last
    GraphicsDevice* device;         // the renderer's device
};
extern SpriteTable spriteTable;

// Empties all slots and registers the exit-time deletion of the records.
// Runs once, before main, first of the program's static objects.
void setUpSpriteTable();

// Loads the picture named in the settings for that sprite name into the slot.
// Returns non-zero; a failure is fatal.
int loadSprite(SpriteTable& table, int slot, const char* name);

int createSprite(SpriteTable& table, int slot, const char* file); // 1 on success, 0 on failure
int loadSpriteTexture(GraphicsDevice* device, const char* file, Sprite* sprite);
void drawSprite(GraphicsDevice* device, Sprite* sprite, float x, float y, float z, float angle,
                float scaleX, float scaleY);
void drawBodies(const BodyList* bodies); // every entry of the list, in entry order
void releaseSprites(SpriteTable& table);
