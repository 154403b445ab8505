// Test doubles of what the renderer takes from the shell, the settings readers
// and the world, so that render tests link neither app/ nor the core.
#pragma once

#include "render/renderer.h"
#include "render/sprites.h"
#include "settings/settings.h"

#include <map>
#include <stdexcept>
#include <string>

// fatalError throws this instead of ending the process. It also notes which
// references the renderer still held when the report was made, since the
// real report's teardown releases every one that is not null.
struct FatalReport : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct FatalSnapshot {
    int reports = 0;
    std::string message;
    bool deviceHeld = false;
    bool backBufferHeld = false;
};
extern FatalSnapshot lastFatal;

// What the settings readers answer.
struct ScriptedSettings {
    BackgroundLookup background = BackgroundLookup::noImages;
    std::string backgroundPath;
    std::map<std::string, std::string> spriteFiles; // sprite name -> file
};
extern ScriptedSettings scriptedSettings;

extern int cursorShows; // showCursor(true) calls

// Empties the renderer, the sprite table (freeing its records), the body list
// and the doubles' records, and sets the configured window size.
void resetRenderState(int width, int height);
