/*
 * Stands in for the surroundings of the render code: picture lookups are answered from
 * scriptedSettings, cursor requests are counted, and fatal errors are noted in lastFatal and
 * thrown as FatalReport. All of this is global state, which resetRenderState clears, installing
 * the error handler as well. Call it before filling in scriptedSettings, since it empties them.
 */
#include "render_doubles.h"

#include "base/fatal_error.h"
#include "base/shell_values.h"
#include "physics/world.h"

#include <cstdio>
#include <cstring>

FatalSnapshot lastFatal;
ScriptedSettings scriptedSettings;
int cursorShows = 0;

namespace {

BodyList testBodyList;

// Notes the report and hands control back to the test instead of ending the
// process.
void recordFatalError(const char* text) {
    ++lastFatal.reports;
    lastFatal.message = text;
    lastFatal.detail = errorDetail;
    lastFatal.deviceHeld = renderer.device != nullptr;
    lastFatal.backBufferHeld = renderer.backBuffer != nullptr;
    throw FatalReport(text);
}

} // namespace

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
    // Only forgets the device; a test holding a real one releases it first, as GlRenderTest::close
    // does.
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
    // Comes after the deletes, because it overwrites the pointers along with the count.
    testBodyList = BodyList{};
    world = World{};
    world.bodyList = &testBodyList;
    windowWidth = width;
    windowHeight = height;
    lastFatal = FatalSnapshot{};
    errorFlag = 0;
    setFatalErrorHandler(recordFatalError);
    scriptedSettings = ScriptedSettings{};
    cursorShows = 0;
}
