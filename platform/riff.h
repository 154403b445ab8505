// Walking RIFF files: chunks of an 8-byte header (a four-character id, then a
// 32-bit little-endian size) and their data, padded to an even length. RIFF
// and LIST chunks begin their data with a four-character form type.
//
// One backend, riff.cpp, over the C library's files; every call reports
// failure (a short file, a chunk that is not there) in its result. Only
// regular files are opened (regular_file.h).
#pragma once

#include <cstdint>

struct RiffFile;

using FourCC = std::uint32_t;

constexpr FourCC makeFourCC(char a, char b, char c, char d) {
    return static_cast<FourCC>(static_cast<unsigned char>(a)) |
           static_cast<FourCC>(static_cast<unsigned char>(b)) << 8 |
           static_cast<FourCC>(static_cast<unsigned char>(c)) << 16 |
           static_cast<FourCC>(static_cast<unsigned char>(d)) << 24;
}

struct RiffChunk {
    FourCC id = 0;
    std::uint32_t size = 0;      // bytes of data, the form type included, the pad byte not
    FourCC formType = 0;         // RIFF and LIST chunks only
    std::uint64_t dataStart = 0; // file offset of the data, just after the size field
};

// A walk looking for one chunk passes over at most this many others: real
// files hold a handful, and a file of millions of empty chunks would
// otherwise take minutes to walk.
constexpr int maxRiffChunksPassed = 1024;

// Opens a file for buffered reading; null when it cannot be opened or is not a
// regular file of at most maxBytes.
RiffFile* openRiffFile(const char* fileName, std::uint64_t maxBytes);
void closeRiffFile(RiffFile* file);

// From the current position, looks for a RIFF chunk whose form type is
// form->formType, skipping other top-level chunks. On success the file stands
// just after the form type.
bool descendToForm(RiffFile* file, RiffChunk* form);
// From the current position, looks inside parent for a chunk whose id is
// chunk->id, skipping other chunks with their pad bytes. On success the file
// stands at the start of the chunk's data (after the form type of a LIST).
// Both walks fail after passing maxRiffChunksPassed chunks.
bool descendToChunk(RiffFile* file, RiffChunk* chunk, const RiffChunk& parent);
// Whether the last failed walk gave up on the number of chunks it passed.
bool riffWalkGaveUp(const RiffFile* file);
// Moves to the end of the chunk, past its pad byte.
bool ascendFromChunk(RiffFile* file, const RiffChunk& chunk);

// Reads up to bytes bytes from the current position, across chunk ends.
// Returns how many were read; fewer only at the end of the file.
std::uint32_t readRiff(RiffFile* file, void* target, std::uint32_t bytes);
// The bytes between the current position and the end of the file.
std::uint64_t riffBytesLeft(RiffFile* file);
