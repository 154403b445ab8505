/*
 * Walks RIFF chunks on a single C stream, whose file position is the cursor that the calls share.
 * The descend functions read a header where the stream stands, jump from chunk end to chunk end,
 * and leave the stream inside the match, ready for readRiff. A caller that wants the next sibling
 * first ascends from the chunk it found, since a walk starts wherever the last read stopped.
 */
#include "platform/riff.h"

#include "platform/regular_file.h"

#include <cstdio>

namespace {

constexpr FourCC riffId = makeFourCC('R', 'I', 'F', 'F');
constexpr FourCC listId = makeFourCC('L', 'I', 'S', 'T');
constexpr int bufferSize = 8192;

std::uint32_t littleEndian32(const unsigned char* bytes) {
    // The first byte lands in the low bits, as in makeFourCC, so ids read from a file compare
    // equal to its constants.
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

} // namespace

struct RiffFile {
    std::FILE* stream;
    std::uint64_t size;
    bool gaveUp = false;
    char buffer[bufferSize];
};

namespace {

std::uint64_t position(RiffFile* file) {
    long at = std::ftell(file->stream);
    // A failed ftell counts as the end of the file, so riffBytesLeft then answers 0.
    return at < 0 ? file->size : static_cast<std::uint64_t>(at);
}

bool seekTo(RiffFile* file, std::uint64_t offset) {
    return std::fseek(file->stream, static_cast<long>(offset), SEEK_SET) == 0;
}

// The chunk after this one starts past its data and its pad byte.
std::uint64_t chunkEnd(const RiffChunk& chunk) {
    // Data at 20 with size 5 ends at 26. The sum is 64-bit, so a size near 2^32 does not wrap.
    return chunk.dataStart + chunk.size + (chunk.size & 1);
}

// Reads the header at the current position; RIFF and LIST also give their form type.
bool readHeader(RiffFile* file, RiffChunk* chunk) {
    unsigned char header[8];
    if (readRiff(file, header, 8) != 8) {
        return false;
    }
    chunk->id = littleEndian32(header);
    chunk->size = littleEndian32(header + 4);
    // Taken before the form type is read, because size counts those four bytes too.
    chunk->dataStart = position(file);
    chunk->formType = 0;
    if (chunk->id == riffId || chunk->id == listId) {
        unsigned char form[4];
        if (readRiff(file, form, 4) != 4) {
            return false;
        }
        chunk->formType = littleEndian32(form);
    }
    return true;
}

} // namespace

RiffFile* openRiffFile(const char* fileName, std::uint64_t maxBytes) {
    std::FILE* stream = openRegularFile(fileName, maxBytes);
    if (!stream) {
        return nullptr;
    }
    RiffFile* file = new RiffFile;
    file->stream = stream;
    // Must precede any other operation on the stream.
    std::setvbuf(stream, file->buffer, _IOFBF, bufferSize);
    long size = -1;
    if (std::fseek(stream, 0, SEEK_END) == 0) {
        size = std::ftell(stream);
    }
    file->size = size < 0 ? 0 : static_cast<std::uint64_t>(size);
    std::rewind(stream);
    return file;
}

void closeRiffFile(RiffFile* file) {
    if (!file) {
        return;
    }
    // The stream uses the buffer inside file, so it is closed before the delete.
    std::fclose(file->stream);
    delete file;
}

bool descendToForm(RiffFile* file, RiffChunk* form) {
    const FourCC wanted = form->formType;
    RiffChunk found;
    file->gaveUp = false;
    for (int passed = 0; readHeader(file, &found); ++passed) {
        if (found.id == riffId && found.formType == wanted) {
            *form = found;
            return true;
        }
        // Counting from 0, this lets 1024 chunks be skipped and stops at the 1025th that does not
        // match.
        if (passed == maxRiffChunksPassed) {
            file->gaveUp = true;
            return false;
        }
        if (!seekTo(file, chunkEnd(found))) {
            return false;
        }
    }
    return false;
}

bool descendToChunk(RiffFile* file, RiffChunk* chunk, const RiffChunk& parent) {
    const FourCC wanted = chunk->id;
    // Data at 8 with size 36 ends at 44, so the last header may start at 36.
    const std::uint64_t parentEnd = parent.dataStart + parent.size;
    RiffChunk found;
    file->gaveUp = false;
    // Headers that would start past the parent's end belong to something else.
    for (int passed = 0; position(file) + 8 <= parentEnd && readHeader(file, &found); ++passed) {
        if (found.id == wanted) {
            *chunk = found;
            return true;
        }
        if (passed == maxRiffChunksPassed) {
            file->gaveUp = true;
            return false;
        }
        if (!seekTo(file, chunkEnd(found))) {
            return false;
        }
    }
    return false;
}

bool ascendFromChunk(RiffFile* file, const RiffChunk& chunk) {
    return seekTo(file, chunkEnd(chunk));
}

std::uint32_t readRiff(RiffFile* file, void* target, std::uint32_t bytes) {
    return static_cast<std::uint32_t>(std::fread(target, 1, bytes, file->stream));
}

std::uint64_t riffBytesLeft(RiffFile* file) {
    std::uint64_t at = position(file);
    // A seek can leave the position past the end, where the unsigned subtraction would wrap.
    return at < file->size ? file->size - at : 0;
}

bool riffWalkGaveUp(const RiffFile* file) {
    return file->gaveUp;
}
