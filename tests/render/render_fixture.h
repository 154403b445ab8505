// What the render tests put around the renderer: a fatal-error handler that
// records the report and throws, and a settings document, made from what a
// test asks for, that the real settings readers read.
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

// What the settings document holds: background is what the readers are to
// find (noImages: no <images>; found: an <image name="background"> whose src
// is backgroundPath; notNamed: <images> without it; unusable: such an <image>
// without src, or with a src too long to use), and one <sprite> a name.
struct ScriptedSettings {
    BackgroundLookup background = BackgroundLookup::noImages;
    std::string backgroundPath;
    std::map<std::string, std::string> spriteFiles; // sprite name -> file
};
extern ScriptedSettings scriptedSettings;

// Writes scriptedSettings as a document and makes it the settings root: after
// changing scriptedSettings, before the renderer reads it.
void applyScriptedSettings();

// Empties the renderer, the sprite table (freeing its records), the body list
// and the settings, sets the configured window size and installs the
// recording fatal-error handler.
void resetRenderState(int width, int height);
