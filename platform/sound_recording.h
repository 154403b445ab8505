// The recording backend of the sound service (sound_recording.cpp): it keeps
// a line for every call, answers as the script says, and keeps each buffer's
// samples so that tests can look at them. Voices never end on their own.
#pragma once

#include "platform/window/window.h"

#include <cstdint>
#include <string>
#include <vector>

struct SoundScript {
    bool openFails = false;
    bool cooperativeLevelFails = false;
    bool createFails = false;
    int lostLocks = 0; // the next locks that answer "lost" before one succeeds
    bool lockFails = false;
    std::uint32_t splitLockAt = 0; // non-zero: a lock's first region ends after this many bytes
    int voiceLimit = 1000;         // buffers and duplicates alive at once
    bool statusFails = false;
};

// Lines such as "open", "cooperative 2", "create #1 bytes=4 format=1,1,22050,22050,1,8 flags=2",
// "lock #1 0 4", "restore #1", "unlock #1 4 0", "duplicate #1 -> #2", "status #2",
// "play #2", "stop #2", "position #2 0", "release #2", "close". Buffers are
// numbered from 1 in the order they were made.
const std::vector<std::string>& soundCalls();
// The calls whose line starts with prefix, in order.
std::vector<std::string> soundCallsStartingWith(const std::string& prefix);

SoundScript& soundScript();
// Called with each line as it is logged (null: nobody), so that a test can
// put the sound calls beside its other records.
void listenToSoundCalls(void (*listener)(const std::string& line));
// Forgets every call and buffer and the listener, and resets the script.
void resetSoundRecording();

WindowHandle cooperativeWindow(); // of the last cooperative call
int liveSoundBuffers();
void endSoundBufferPlay(int id); // as if the voice had played to its end
// The samples a buffer sounds; a duplicate gives the original's.
std::vector<std::uint8_t> soundBufferSamples(int id);
