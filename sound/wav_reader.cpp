#include "sound/wav_reader.h"

#include "platform/regular_file.h"

#include "platform/riff.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

const char* problem = "";
char sizeProblem[160];

std::uint8_t* refuse(const char* reason) {
    problem = reason;
    return nullptr;
}

constexpr int waveFormatReadSize = 18; // the format record with its size field
constexpr std::uint16_t pcmTag = 1;

// Checks the format tag. The record is read 18 bytes long although a PCM
// format chunk holds only 16: the two extra bytes come from the next chunk's
// header, which is harmless because the walk returns to the chunk boundary.
bool formatIsPcm(RiffFile* file) {
    unsigned char format[waveFormatReadSize];
    if (readRiff(file, format, waveFormatReadSize) != waveFormatReadSize) {
        return false;
    }
    return (format[0] | format[1] << 8) == pcmTag;
}

// The data chunk's bytes, or null. Its size is checked against what is left
// in the file first, so that a header that lies never makes a huge block.
std::uint8_t* readData(RiffFile* file, const RiffChunk& data, std::uint64_t maxSampleBytes) {
    if (data.size == 0) {
        return refuse("its data chunk is empty");
    }
    if (data.size > INT_MAX || data.size > riffBytesLeft(file)) {
        return refuse("its data chunk is longer than the file");
    }
    if (data.size > maxSampleBytes) {
        std::snprintf(sizeProblem, sizeof sizeProblem,
                      "its %lu bytes of samples are more than the %llu bytes left for sounds",
                      static_cast<unsigned long>(data.size),
                      static_cast<unsigned long long>(maxSampleBytes));
        return refuse(sizeProblem);
    }
    std::uint8_t* block = new (std::nothrow) std::uint8_t[data.size];
    if (!block) {
        return refuse("not enough memory for its samples");
    }
    if (readRiff(file, block, data.size) != data.size) {
        delete[] block;
        return refuse("its samples cannot be read");
    }
    return block;
}

const char* missingChunk(RiffFile* file, const char* missing) {
    return riffWalkGaveUp(file) ? "more chunks than any sound file has before its format or data"
                                : missing;
}

std::uint8_t* readSamples(RiffFile* file, std::uint32_t* count, std::uint64_t maxSampleBytes) {
    RiffChunk form;
    form.formType = makeFourCC('W', 'A', 'V', 'E');
    if (!descendToForm(file, &form)) {
        return refuse(missingChunk(file, "not a RIFF WAVE file"));
    }
    RiffChunk chunk;
    chunk.id = makeFourCC('f', 'm', 't', ' ');
    if (!descendToChunk(file, &chunk, form)) {
        return refuse(missingChunk(file, "no format chunk"));
    }
    if (!formatIsPcm(file) || !ascendFromChunk(file, chunk)) {
        return refuse("not PCM, or its format chunk is too short");
    }
    chunk.id = makeFourCC('d', 'a', 't', 'a');
    if (!descendToChunk(file, &chunk, form)) {
        return refuse(missingChunk(file, "no data chunk"));
    }
    *count = chunk.size;
    return readData(file, chunk, maxSampleBytes);
}

} // namespace

const char* wavFileProblem() {
    return problem;
}

int readWavFile(const char* fileName, std::uint8_t** samples, std::uint64_t maxSampleBytes) {
    delete[] * samples;
    *samples = nullptr;
    RiffFile* file = openRiffFile(fileName, maxWavFileBytes);
    if (!file) {
        refuse(errno == ENOENT ? "no such file" : regularFileProblem());
        return 0;
    }
    std::uint32_t count = 0;
    *samples = readSamples(file, &count, maxSampleBytes);
    closeRiffFile(file);
    return *samples ? static_cast<int>(count) : 0;
}
