#include "tools/common/media_files.h"

#include "tools/common/output_file.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstdint>

namespace {

void appendBytes(void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<unsigned char>*>(context);
    const auto* from = static_cast<const unsigned char*>(data);
    bytes->insert(bytes->end(), from, from + size);
}

void putLittleEndian(std::vector<unsigned char>* bytes, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes->push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
    }
}

} // namespace

int writePngFile(const std::string& path, int width, int height, const unsigned char* rgba) {
    std::vector<unsigned char> bytes;
    if (!stbi_write_png_to_func(appendBytes, &bytes, width, height, 4, rgba, width * 4)) {
        return ENOMEM; // the encoder fails only when it cannot get memory
    }
    return writeWholeFile(path, bytes.data(), bytes.size());
}

int writeWavFile(const std::string& path, int channels, int sampleRate,
                 const std::vector<short>& samples) {
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    const auto frameBytes = static_cast<std::uint32_t>(channels) * 2;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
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
    for (short sample : samples) {
        putLittleEndian(&bytes, static_cast<std::uint16_t>(sample), 2);
    }
    return writeWholeFile(path, bytes.data(), bytes.size());
}
