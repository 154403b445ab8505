// What the render tests put around the renderer: a fatal-error handler that
// records the report and throws, and doubles of the two picture lookups of the
// settings readers, which answer what a test scripts instead of reading a
// document (they take the place of settings/picture_settings.cpp at link time).
#pragma once

#include "render/renderer.h"
#include "render/sprites.h"
#include "settings/settings.h"

#include <map>
#include <stdexcept>
#include <string>

// The handler throws this instead of ending the process. It also notes which
// references the renderer still held when the report was made, since the
// real report's teardown releases every one that is not null.
struct FatalReport : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct FatalSnapshot {
    int reports = 0;
    std::string message;
    std::string detail; // the last noteErrorDetail before it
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
// and the doubles' records, sets the configured window size and installs the
// recording fatal-error handler.
void resetRenderState(int width, int height);
