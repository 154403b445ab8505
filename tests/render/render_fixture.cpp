/*
 * Puts the renderer's global state back to empty and feeds the settings readers from an XML
 * document built in memory. applyScriptedSettings turns scriptedSettings into text, parses it and
 * points settingsRoot at the result. resetRenderState ends by applying default settings, so a test
 * assigns its own after the reset and applies them again. A fatal report is copied into lastFatal
 * before the exception unwinds the code that made it.
 */
#include "render_fixture.h"

#include "base/fatal_error.h"
#include "base/shell_values.h"
#include "physics/world.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>

FatalSnapshot lastFatal;
ScriptedSettings scriptedSettings;

namespace {

BodyList testBodyList;
// Owns the tree that settingsRoot points into, so it has to stay alive between applying the
// settings and reading them.
TiXmlDocument scriptedDocument;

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

void applyScriptedSettings() {
    std::string text = "<settings>";
    const std::string& path = scriptedSettings.backgroundPath;
    switch (scriptedSettings.background) {
    case BackgroundLookup::noImages:
        break;
    case BackgroundLookup::found:
        text += "<images><image name='background' src='" + path + "'/></images>";
        break;
    case BackgroundLookup::notNamed:
        text += "<images><image name='sky' src='sky.png'/></images>";
        break;
    case BackgroundLookup::unusable:
        text += path.empty() ? "<images><image name='background'/></images>"
                             : "<images><image name='background' src='" + path + "'/></images>";
        break;
    }
    text += "<sprites>";
    for (const auto& sprite : scriptedSettings.spriteFiles) {
        // Names and files go into the text unescaped, so they must not hold an apostrophe, an
        // ampersand or a less-than sign.
        text += "<sprite name='" + sprite.first + "' file='" + sprite.second + "'/>";
    }
    text += "</sprites></settings>";
    scriptedDocument.Clear();
    scriptedDocument.Parse(text.c_str());
    settingsRoot = scriptedDocument.FirstChildElement("settings");
}

void resetRenderState(int width, int height) {
    renderer = Renderer{};
    for (Sprite*& sprite : spriteTable.slots) {
        delete sprite;
        sprite = nullptr;
    }
    std::memset(spriteTable.path, 0, sizeof spriteTable.path);
    spriteTable.device = nullptr;
    // The bodies are deleted before the list is overwritten, which would lose the only pointers to
    // them here.
    for (Body*& body : testBodyList.entries) {
        delete body;
        body = nullptr;
    }
    testBodyList = BodyList{};
    world = World{};
    // Has to follow the assignment of a fresh World, which overwrites bodyList.
    world.bodyList = &testBodyList;
    windowWidth = width;
    windowHeight = height;
    lastFatal = FatalSnapshot{};
    errorFlag = 0;
    setFatalErrorHandler(recordFatalError);
    scriptedSettings = ScriptedSettings{};
    applyScriptedSettings();
}
