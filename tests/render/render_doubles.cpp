#include "render_doubles.h"

#include "app/shell.h"
#include "app/shell_values.h"
#include "physics/world.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

FatalSnapshot lastFatal;
ScriptedSettings scriptedSettings;
int cursorShows = 0;

WindowHandle mainWindow = nullptr;
int windowWidth = 0;
int windowHeight = 0;
World world;

namespace {
BodyList testBodyList;
}

void fatalError(const char* format, ...) {
    char text[errorTextSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    ++lastFatal.reports;
    lastFatal.message = text;
    lastFatal.deviceHeld = renderer.device != nullptr;
    lastFatal.backBufferHeld = renderer.backBuffer != nullptr;
    throw FatalReport(text);
}

void showCursor(bool show) {
    if (show) {
        ++cursorShows;
    }
}

BackgroundLookup findBackgroundPicture(char (&path)[backgroundPathSize]) {
    std::snprintf(path, sizeof path, "%s", scriptedSettings.backgroundPath.c_str());
    return scriptedSettings.background;
}

bool findSpriteFile(const char* name, char (&path)[spritePathSize]) {
    auto found = scriptedSettings.spriteFiles.find(name);
    if (found == scriptedSettings.spriteFiles.end()) {
        return false;
    }
    std::snprintf(path, sizeof path, "%s", found->second.c_str());
    return true;
}

void resetRenderState(int width, int height) {
    renderer = Renderer{};
    for (Sprite*& sprite : spriteTable.slots) {
        delete sprite;
        sprite = nullptr;
    }
    std::memset(spriteTable.path, 0, sizeof spriteTable.path);
    spriteTable.device = nullptr;
    for (Body*& body : testBodyList.entries) {
        delete body;
        body = nullptr;
    }
    testBodyList = BodyList{};
    world = World{};
    world.bodyList = &testBodyList;
    windowWidth = width;
    windowHeight = height;
    lastFatal = FatalSnapshot{};
    scriptedSettings = ScriptedSettings{};
    cursorShows = 0;
}
