// Reading the sample bytes of a RIFF WAVE file whose format is PCM.
#pragma once

#include <cstdint>

// Sounds last a fraction of a second; this is over six minutes of 16-bit
// stereo at 44.1 kHz, and a file above it is not read at all.
constexpr std::uint64_t maxWavFileBytes = std::uint64_t{64} << 20;

// Frees what *samples holds and leaves it empty, then reads the file's data
// chunk into a new block of exactly the returned number of bytes, owned by the
// caller (delete[]). Returns 0, with *samples empty, on any failure: no file,
// not a regular file of at most maxWavFileBytes, not a WAVE form, no format chunk or one too short,
// a format other than PCM, no data chunk, an empty one or one the file does not hold in full,
// a format or data chunk behind more than maxRiffChunksPassed others.
// A data chunk of more than maxSampleBytes is refused before it is read.
int readWavFile(const char* fileName, std::uint8_t** samples,
                std::uint64_t maxSampleBytes = maxWavFileBytes);

// Why the last readWavFile failed, for a message: "no such file", another
// reason it cannot be opened, or what the file lacks.
const char* wavFileProblem();
