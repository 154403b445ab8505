// Stand-ins for the renderer and the sound bank in the shell's tests: they do
// nothing but record that they were called, in order.
#pragma once

#include <string>
#include <vector>

struct StubControls {
    const char* fatalSprite = nullptr; // loadSprite of this name ends in its fatal error
    bool soundReady = true;            // what soundBankReady answers
    int framesRendered = 0;
    int bodiesWhenSoundBankMade = -1;
    void (*record)(const std::string&) = nullptr; // null: into ownLog
    std::vector<std::string> ownLog;
};
extern StubControls stubs;

void resetStubs();
