// The sound service: one output device, static buffers of PCM samples, and
// copies of a buffer that share its samples but play as separate voices.
// Backends: sound_openal.cpp (the program, on the desktop and in a browser),
// sound_dsound.cpp (the program on Windows) and sound_recording.cpp (tests).
// The work that opens, loads and closes a device runs where sound_work.h
// says: off the window's thread where it may wait.
//
// What a backend defines: struct SoundDevice and struct SoundBuffer, and every
// function of this header. What the program relies on:
// - Every call reports failure rather than ending the program; without an
//   output device openSoundDevice fails and the program runs silently.
// - Duplicates share their original's samples and play as voices of their
//   own, so that copies of one sound can overlap.
// - Playing mixes on its own: soundBufferStatus is the only question the
//   program asks while a sound plays.
// - A buffer sounds at the level its samples were recorded at: mono on every
//   output channel, stereo left to left and right to right.
// - Once its cooperative level is set, a device is heard only while the
//   application is active (activation.h); its voices go on playing unheard.
#pragma once

#include "platform/window/window.h"

#include <cstdint>

struct SoundDevice;
struct SoundBuffer;

enum class SoundResult {
    ok,
    bufferLost, // the buffer's memory was taken away; restore it, then lock again
    failed,
};

// The 16-byte PCM format record: no size field follows it.
struct PcmFormat {
    std::uint16_t formatTag; // pcmFormatTag
    std::uint16_t channels;
    std::uint32_t samplesPerSecond;
    std::uint32_t averageBytesPerSecond; // samplesPerSecond * blockAlign
    std::uint16_t blockAlign;            // bytes of one frame: channels * bitsPerSample / 8
    std::uint16_t bitsPerSample;         // 8 (unsigned samples) or 16 (signed)
};
static_assert(sizeof(PcmFormat) == 16, "the format record is 16 bytes");

constexpr std::uint16_t pcmFormatTag = 1;

constexpr std::uint32_t soundBufferStatic = 0x0002; // samples written once, played from memory

struct SoundBufferDescription {
    std::uint32_t flags; // soundBufferStatic and nothing else
    std::uint32_t bufferBytes;
    const PcmFormat* format;
};

constexpr unsigned soundLevelPriority = 2;

constexpr std::uint32_t soundStatusPlaying = 0x0001;

// The default output device. Fails when there is none.
SoundResult openSoundDevice(SoundDevice** device);
SoundResult setSoundCooperativeLevel(SoundDevice* device, WindowHandle window, unsigned level);
void closeSoundDevice(SoundDevice* device);
// Why the last openSoundDevice or setSoundCooperativeLevel failed, in words
// for the user ("no sound server or sound card answered").
const char* soundDeviceProblem();

// A buffer of bufferBytes bytes in the given format, silent until written.
// A format the device cannot play makes this fail and leaves *buffer null.
SoundResult createStaticSoundBuffer(SoundDevice* device, const SoundBufferDescription& description,
                                    SoundBuffer** buffer);
// A new voice on the original's samples; fails when the device has no voice left.
SoundResult duplicateSoundBuffer(SoundDevice* device, SoundBuffer* original,
                                 SoundBuffer** duplicate);
void releaseSoundBuffer(SoundBuffer* buffer);
// Whether the device could make one more voice now (a buffer or a duplicate),
// so that no file is read for a sound that could never be heard.
bool soundVoiceLeft(SoundDevice* device);

// Gives the bytes from offset on as up to two regions: the second one, when
// not null, is the part that wraps around to the buffer's start.
SoundResult lockSoundBuffer(SoundBuffer* buffer, std::uint32_t offset, std::uint32_t bytes,
                            void** region1, std::uint32_t* length1, void** region2,
                            std::uint32_t* length2);
// Hands the written regions back; the voices sound them from then on.
SoundResult unlockSoundBuffer(SoundBuffer* buffer, void* region1, std::uint32_t length1,
                              void* region2, std::uint32_t length2);
SoundResult restoreSoundBuffer(SoundBuffer* buffer);

// Plays once, not looped, from the current position; at its end the voice
// stops and its position goes back to the start.
SoundResult playSoundBufferOnce(SoundBuffer* buffer);
// Stops where it is; playing again goes on from there.
SoundResult stopSoundBuffer(SoundBuffer* buffer);
SoundResult setSoundBufferPosition(SoundBuffer* buffer, std::uint32_t byteOffset);
SoundResult soundBufferStatus(SoundBuffer* buffer, std::uint32_t* status);
