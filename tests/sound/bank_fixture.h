// A sound bank made from a settings text, in a scratch folder of WAV files.
#pragma once

#include "tests/sound/wav_files.h"

#include <tinyxml.h>

#include <string>

struct BankFixture {
    BankFixture();
    ~BankFixture();
    // Parses <settings>text</settings> and makes it the settings root.
    void useSettings(const std::string& text);
    // createSoundBank, readSoundFormat, loadSounds, as the shell does.
    void startBank();
    // The shell's shutdown order.
    void stopBank();

    std::string folder;
    TiXmlDocument document;
};
