// The sprite table that a Body's kind indexes, and the loading of its pictures.
#pragma once

struct SpriteTable;
extern SpriteTable spriteTable;

// Empties all slots and registers the exit-time deletion of the records.
// Runs once, before main, first of the program's static objects.
void setUpSpriteTable();

// Loads the picture named in the settings for that sprite name into the slot.
// Returns non-zero; a failure is fatal.
int loadSprite(SpriteTable& table, int slot, const char* name);
