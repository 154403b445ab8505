/*
 * Encodes pictures as PNG and samples as WAV, in memory or as a stream. The whole-file functions
 * build all bytes in one vector and pass it to writeWholeFile. The stream functions share a
 * WavStream: open writes a header with the announced size, append counts the bytes it adds, and
 * finish reconciles the two counts before it closes the file. Write errors stay in the stream's
 * OutputFile, where the first one stops later writes and is returned at the end.
 */
#include "tools/common/media_files.h"

#include "tools/common/output_file.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace {

// The encoder's output callback: context is the vector that writePngFile passes, and each call
// adds its piece at the end.
void appendBytes(void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<unsigned char>*>(context);
    const auto* from = static_cast<const unsigned char*>(data);
    bytes->insert(bytes->end(), from, from + size);
}

// Lowest byte first whatever the machine's own byte order: 0x1234 with count 2 gives 0x34, 0x12.
void putLittleEndian(std::vector<unsigned char>* bytes, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes->push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
    }
}

} // namespace

int writePngFile(const std::string& path, int width, int height, const unsigned char* rgba) {
    std::vector<unsigned char> bytes;
    // The last argument is the distance between rows in bytes, so the rows must follow each other
    // without padding.
    if (!stbi_write_png_to_func(appendBytes, &bytes, width, height, 4, rgba, width * 4)) {
        return ENOMEM; // the encoder fails only when it cannot get memory
    }
    return writeWholeFile(path, bytes.data(), bytes.size());
}

namespace {

// Builds the 44 bytes that precede the samples. rewriteSizes relies on this layout, with the RIFF
// size at offset 4 and the data size at offset 40. dataBytes may be at most maxWavDataBytes, or
// the RIFF size would wrap around.
std::vector<unsigned char> wavHeader(int channels, int sampleRate, std::uint32_t dataBytes) {
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    // Two bytes per 16-bit sample: stereo gives 4 bytes a frame, and at 48000 Hz that makes 192000
    // bytes per second.
    const auto frameBytes = static_cast<std::uint32_t>(channels) * 2;
    std::vector<unsigned char> bytes{'R', 'I', 'F', 'F'};
    putLittleEndian(&bytes, 36 + dataBytes, 4);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLittleEndian(&bytes, 16, 4); // format chunk size
    putLittleEndian(&bytes, 1, 2);  // PCM
    putLittleEndian(&bytes, static_cast<std::uint32_t>(channels), 2);
    putLittleEndian(&bytes, rate, 4);
    putLittleEndian(&bytes, rate * frameBytes, 4); // bytes per second
    putLittleEndian(&bytes, frameBytes, 2);
    putLittleEndian(&bytes, 16, 2); // bits per sample
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    putLittleEndian(&bytes, dataBytes, 4);
    return bytes;
}

void appendSamples(std::vector<unsigned char>* bytes, const short* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // A negative sample keeps its two's complement bits: -2 becomes 0xFFFE, stored as FE FF.
        putLittleEndian(bytes, static_cast<std::uint16_t>(samples[i]), 2);
    }
}

// Writes nothing once an error is noted. The result of fwrite is not needed, as noteWriteError
// looks at the stream's error flag.
bool writeBytes(WavStream* wav, const std::vector<unsigned char>& bytes) {
    if (wav->file.error == 0) {
        std::fwrite(bytes.data(), 1, bytes.size(), wav->file.stream);
    }
    return noteWriteError(&wav->file);
}

// The two sizes of the header, once the data's length is known.
bool rewriteSizes(WavStream* wav) {
    std::FILE* stream = wav->file.stream;
    const auto dataBytes = static_cast<std::uint32_t>(wav->writtenBytes);
    std::vector<unsigned char> riffSize;
    putLittleEndian(&riffSize, 36 + dataBytes, 4);
    std::vector<unsigned char> dataSize;
    putLittleEndian(&dataSize, dataBytes, 4);
    return std::fseek(stream, 4, SEEK_SET) == 0 && writeBytes(wav, riffSize) &&
           std::fseek(stream, 40, SEEK_SET) == 0 && writeBytes(wav, dataSize);
}

} // namespace

int writeWavFile(const std::string& path, int channels, int sampleRate,
                 const std::vector<short>& samples) {
    std::vector<unsigned char> bytes =
        wavHeader(channels, sampleRate, static_cast<std::uint32_t>(samples.size() * 2));
    appendSamples(&bytes, samples.data(), samples.size());
    return writeWholeFile(path, bytes.data(), bytes.size());
}

int openWavStream(const std::string& path, int channels, int sampleRate,
                  std::uint64_t expectedBytes, WavStream* wav) {
    if (int error = openOutputFile(path, &wav->file)) {
        return error;
    }
    wav->announcedBytes = expectedBytes;
    // A failed header write does not show in the return value; it stays in wav->file.error, makes
    // the appends return false and is returned by finishWavStream.
    writeBytes(wav, wavHeader(channels, sampleRate, static_cast<std::uint32_t>(expectedBytes)));
    return 0;
}

bool appendWavSamples(WavStream* wav, const short* samples, std::size_t count) {
    // Never past the 32-bit sizes, nor past what a pipe was told.
    const std::uint64_t room = wav->announcedBytes - wav->writtenBytes;
    // Samples beyond the announced size are dropped. With no room left count becomes 0, and the
    // call still returns true if no write has failed.
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, room / 2));
    std::vector<unsigned char> bytes;
    bytes.reserve(count * 2);
    appendSamples(&bytes, samples, count);
    wav->writtenBytes += bytes.size();
    return writeBytes(wav, bytes);
}

int finishWavStream(WavStream* wav) {
    // When the sizes match, the header is already right and no seek is needed; after an error the
    // file is not kept, so its sizes no longer matter.
    if (wav->writtenBytes != wav->announcedBytes && wav->file.error == 0) {
        std::fflush(wav->file.stream);
        if (!rewriteSizes(wav)) {
            // Not rewritable: the data grows to the size the header gave.
            wav->file.error = 0;
            std::clearerr(wav->file.stream);
            std::fseek(wav->file.stream, 0, SEEK_END);
            const std::vector<short> silence(4096, 0);
            // appendWavSamples advances writtenBytes and shortens the last block: with 10000 bytes
            // missing, the first pass writes 8192 and the second 1808. A failed write ends the
            // loop early.
            while (wav->writtenBytes < wav->announcedBytes &&
                   appendWavSamples(wav, silence.data(), silence.size())) {
            }
        }
    }
    return finishOutputFile(&wav->file);
}
