/*
 * Parses settings from memory and runs a sound bank on them through the globals settingsRoot,
 * mainWindow and soundBank. A test calls useSettings before startBank; the destructor stops the
 * bank before it clears the globals and leaves the folder.
 */
#include "tests/sound/bank_fixture.h"

#include "base/shell_values.h"
#include "settings/settings.h"
#include "sound/sound_bank.h"

#include <stdexcept>

namespace {
// Any handle will do: the sound service only hands it on.
PlatformWindow* const testWindow = reinterpret_cast<PlatformWindow*>(0x1000);
} // namespace

BankFixture::BankFixture() : folder(enterScratchFolder()) {
    mainWindow = testWindow;
}

BankFixture::~BankFixture() {
    stopBank();
    settingsRoot = nullptr;
    mainWindow = nullptr;
    leaveScratchFolder(folder);
}

void BankFixture::useSettings(const std::string& text) {
    document.Clear();
    document.Parse(("<settings>" + text + "</settings>").c_str());
    if (document.Error()) {
        throw std::runtime_error(document.ErrorDesc());
    }
    // This points into document, so it holds only until the next Clear or the end of the fixture.
    settingsRoot = document.FirstChildElement("settings");
}

void BankFixture::startBank() {
    soundBank = createSoundBank();
    readSoundFormat();
    loadSounds();
}

void BankFixture::stopBank() {
    // Makes a repeated call do nothing, since a test, a derived destructor and this fixture's
    // destructor may each stop the bank.
    if (!soundBank) {
        return;
    }
    if (soundBankReady(soundBank)) {
        releaseSounds();
        releaseSoundDevice(soundBank);
    }
    deleteSoundBank(soundBank);
    soundBank = nullptr;
}
