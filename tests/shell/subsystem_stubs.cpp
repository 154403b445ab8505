/*
 * Takes the place of the sprite, drawing and sound functions that the shell calls, so that its
 * order of calls can be tested without graphics or sound. Calls are written as text lines through
 * note, and the fields of stubs steer what the functions answer or where they fail.
 * setUpSpriteTable, soundBankReady and playSound leave no line.
 */
#include "tests/shell/subsystem_stubs.h"

#include "base/fatal_error.h"
#include "base/shell_values.h"
#include "physics/world.h"
#include "render/renderer.h"
#include "render/sprites.h"
#include "sound/sound_bank.h"

StubControls stubs;

void resetStubs() {
    // This also drops the record hook, so a test that wants its own log must set the hook again
    // afterwards.
    stubs = StubControls{};
}

namespace {
void note(const std::string& line) {
    if (stubs.record) {
        stubs.record(line);
    } else {
        stubs.ownLog.push_back(line);
    }
}
} // namespace

SpriteTable spriteTable;
void setUpSpriteTable() {}
int loadSprite(SpriteTable&, int slot, const char* name) {
    note("loadSprite " + std::to_string(slot) + " " + name);
    if (stubs.fatalSprite && std::string(name) == stubs.fatalSprite) {
        fatalError("Cannot load sprite \"%s\".\n", name);
    }
    return 1;
}

void createGraphicsDevice() {
    note("createGraphicsDevice");
}
void loadBackground() {
    note("loadBackground");
}
void renderFrame() {
    ++stubs.framesRendered;
    note("renderFrame");
}
void releaseGraphics() {
    note("releaseGraphics");
}

SoundBank* soundBank;
SoundBank* createSoundBank() {
    note("createSoundBank");
    // -1 stands for no body list at all, which keeps it apart from a list with 0 bodies.
    stubs.bodiesWhenSoundBankMade = world.bodyList ? world.bodyList->count : -1;
    return new SoundBank;
}
void readSoundFormat() {
    note("readSoundFormat");
}
void loadSounds() {
    note("loadSounds");
}
void clearSoundGates() {
    note("clearSoundGates " + std::to_string(elapsedMs));
}
void releaseSounds() {
    note("releaseSounds");
}
bool soundBankReady(const SoundBank*) {
    return stubs.soundReady;
}
void releaseSoundDevice(SoundBank*) {
    note("releaseSoundDevice");
}
void deleteSoundBank(SoundBank* bank) {
    note("deleteSoundBank");
    delete bank;
}
void playSound(int) {}
