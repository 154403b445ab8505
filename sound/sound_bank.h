// The sound bank: rows of overlapping copies of one buffer each, started at
// most once per frame.
#pragma once

#include <cstdint>

struct SoundDevice;
struct SoundBuffer;

struct SoundBank {
    int soundCount = 0; // rows loaded so far, numbered in the order of the settings
    SoundDevice* device = nullptr;
    // Per row, copyCounts[row] copies (any may be null); copy 0 holds the
    // samples and the others share them. Null for a row without samples.
    SoundBuffer*** buffers = nullptr;
    int* copyCounts = nullptr;
    int* playedThisFrame = nullptr; // 1 once the row was started in this frame
    int ready = 0;                  // the device exists and its cooperative level is set
    int channels = 1;
    int bitsPerSample = 8;
    int sampleRate = 22050;
    int declaredCount = 0;         // rows of the chosen <sounds>; entries of the three arrays
    std::uint64_t sampleBytes = 0; // of every row loaded so far
};

// All rows together hold at most this many sample bytes, as much as the
// largest file read; a row that would pass it stays silent. The device keeps
// its own copies besides (a mono sound twice over, as stereo).
constexpr std::uint64_t maxBankSampleBytes = std::uint64_t{64} << 20;

// Copies per row are kept within these bounds: below 1 counts as 1, and a row
// never asks for more voices than a device gives.
constexpr int maxCopiesPerRow = 256;

// The one bank; null until the shell creates it at start-up and after it is
// deleted at shutdown.
extern SoundBank* soundBank;

SoundBank* createSoundBank(); // stored by the shell in soundBank
void readSoundFormat();
void loadSounds();
// The same three steps on a record of its own, which is not yet soundBank:
// the shell loads the bank away from the window's thread and hands it over
// once it is ready.
SoundBank* createLoadedSoundBank();
// The end of a bank that is no longer soundBank: when ready, its sounds and
// then its device released; in every case the record freed.
void releaseWholeSoundBank(SoundBank* bank);
void clearSoundGates(); // start of every frame
// Starts the row on its first copy that is not sounding, unless the row already
// started in this frame; nothing when the row does not exist or every copy is
// busy (then a later request in the same frame looks again).
void playSound(int row);
void releaseSounds();
bool soundBankReady(const SoundBank* bank);
void releaseSoundDevice(SoundBank* bank); // after releaseSounds, when ready
void deleteSoundBank(SoundBank* bank);

// The steps of loading one row, on the bank in soundBank.
bool createSoundBuffer(int row, int copies, int count);
bool fillSoundBuffer(int row, int count, const std::uint8_t* bytes);
bool duplicateCopies(int row, int copies);
void stopAllSounds();
