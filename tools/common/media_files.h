// The picture and sound files the tools write, through output_file.h: a file
// that cannot be written whole is not left behind.
#pragma once

#include "tools/common/output_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// An RGBA picture of 4 bytes a pixel, top row first, as PNG. Returns 0, or
// the errno of the failure.
int writePngFile(const std::string& path, int width, int height, const unsigned char* rgba);

// 16-bit PCM samples, channels interleaved, as RIFF WAVE. Returns 0, or the
// errno of the failure.
int writeWavFile(const std::string& path, int channels, int sampleRate,
                 const std::vector<short>& samples);

// The most sample bytes a WAV file can hold: its sizes are 32-bit, and the
// RIFF size counts the 36 bytes of header after it.
constexpr std::uint64_t maxWavDataBytes = 0xFFFFFFFFull - 36;

// A WAV file written while its samples come, so that a long one is never held
// in memory. The header goes first with the size the caller expects; at the
// end the sizes are put right where the file can be rewritten, and where it
// cannot (a pipe) the data is padded with silence to the size announced.
struct WavStream {
    OutputFile file;
    std::uint64_t announcedBytes = 0;
    std::uint64_t writtenBytes = 0;
};

// expectedBytes must be at most maxWavDataBytes. Returns 0, or the errno.
int openWavStream(const std::string& path, int channels, int sampleRate,
                  std::uint64_t expectedBytes, WavStream* wav);
// False once a write failed; the reason comes from finishWavStream.
bool appendWavSamples(WavStream* wav, const short* samples, std::size_t count);
// Returns 0, or the errno of the first failure (the file is then removed).
int finishWavStream(WavStream* wav);
