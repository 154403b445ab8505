// What the shell's tests see of the real renderer and sound bank: their calls
// into the recording graphics and sound backends, as lines of the test's log
// ("graphics createDevice ...", "sound open"), and the frames they presented.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SubsystemProbes {
    int framesRendered = 0;                    // frames the renderer presented
    std::vector<std::int32_t> elapsedAtFrames; // elapsedMs at each of them
    int bodiesWhenSoundOpened = -1;            // the world's bodies when the bank opened the device
    void (*record)(const std::string&) = nullptr; // null: into ownLog
    std::vector<std::string> ownLog;
};
extern SubsystemProbes probes;

// A settings document of the window settings given (a <game> and a
// <renderer>) and the sections that name the pictures and sounds of a
// start-up that works; the pictures are the recording backend's
// (resetSubsystemProbes), the sounds are copied into folder.
std::string settingsWith(const std::string& windowSettings);
void writeSubsystemSounds(const std::string& folder);

// Forgets the probes, resets the recording graphics and sound backends, gives
// the graphics backend the pictures of subsystemSettings and routes the
// backends' calls into the log.
void resetSubsystemProbes();
