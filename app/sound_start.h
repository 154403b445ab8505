// The sound bank's start and end, kept off the window's thread: on the
// desktop the sound stack may keep a caller waiting for as long as its server
// likes (sound_work.h). The bank is made and loaded by the sound work and
// handed over to soundBank once, at the start of a frame; until then the
// program runs silent, and for good when the device has not opened within
// soundStartLimitMs, which one line says. At the end the bank is released the
// same way, waited for at most soundEndLimitMs.
#pragma once

#include <cstdint>

constexpr std::uint32_t soundStartLimitMs = 5000;
constexpr unsigned soundEndLimitMs = 500;

void startSound();       // after the first picture is on the screen
void takeReadySound();   // first thing in every frame
void releaseSoundBank(); // at shutdown, and when the display is lost
// Some sound work never returned: the process then ends at once, without its
// exit list, which would call into the stuck sound stack again.
bool soundStackLeftRunning();
