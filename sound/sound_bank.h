// The sound bank: rows of overlapping copies of one buffer each, started at
// most once per frame.
#pragma once

#include "physics/sound_request.h" // playSound(row)

struct SoundBank;

SoundBank* createSoundBank(); // stored by the shell in soundBank
void readSoundFormat();
void loadSounds();
void clearSoundGates();       // start of every frame
void releaseSounds();
bool soundBankReady(const SoundBank* bank);
void releaseSoundDevice(SoundBank* bank); // after releaseSounds, when ready
void deleteSoundBank(SoundBank* bank);
