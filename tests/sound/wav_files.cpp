/*
 * Builds RIFF files from the inside out as byte strings: little-endian numbers make up chunk
 * headers, chunks are joined into a form, and the form is itself wrapped as a chunk. Sizes are
 * taken from the data unless the caller claims another, which is how broken files are made. The
 * scratch folder becomes the working directory of the whole process, so entering and leaving
 * belong in pairs.
 */
#include "tests/sound/wav_files.h"
#include "tests/harness/scratch_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

std::string le16(unsigned value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)};
}

std::string le32(std::uint32_t value) {
    return le16(value & 0xFFFF) + le16(value >> 16);
}

std::string chunkClaiming(const char* id, std::uint32_t size, const std::string& data) {
    // Exactly four characters are taken, so short ids carry their space, as in "fmt ".
    return std::string(id, 4) + le32(size) + data;
}

std::string chunk(const char* id, const std::string& data) {
    std::string bytes = chunkClaiming(id, static_cast<std::uint32_t>(data.size()), data);
    // The pad byte is not counted in the size: 5 bytes of data are stored as 6 under a size of 5.
    if (data.size() % 2 == 1) {
        bytes += '\0';
    }
    return bytes;
}

std::string riffForm(const char* formType, const std::string& chunks) {
    return chunk("RIFF", std::string(formType, 4) + chunks);
}

std::string formatData(unsigned tag, unsigned channels, unsigned rate, unsigned bits) {
    const unsigned blockAlign = channels * bits / 8;
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * blockAlign) + le16(blockAlign) +
           le16(bits);
}

std::string pcmWave(unsigned channels, unsigned rate, unsigned bits, const std::string& samples) {
    return riffForm("WAVE",
                    chunk("fmt ", formatData(1, channels, rate, bits)) + chunk("data", samples));
}

std::string enterScratchFolder() {
    const std::string folder = makeScratchFolder("verlet-sound-");
    std::filesystem::current_path(folder);
    return folder;
}

void leaveScratchFolder(const std::string& folder) {
    // The process moves out before its working directory is removed.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::error_code ignored;
    // With the error code, a failed removal does not throw during a test's cleanup.
    std::filesystem::remove_all(folder, ignored);
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        throw std::runtime_error("cannot write " + path);
    }
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}
