// Fuzzes readWavFile through the RIFF layer on a file holding the input.

#include "fuzz/fuzz_files.h"
#include "sound/wav_reader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* file = writeFuzzFile("sound.wav", data, size);
    std::uint8_t* samples = nullptr;
    int count = readWavFile(file, &samples);
    // Nothing is allocated that the file could not hold.
    if (count < 0 || static_cast<std::size_t>(count) > size ||
        (count == 0) != (samples == nullptr)) {
        std::abort();
    }
    if (count > 0) {
        // Touch every byte, so that a block shorter than claimed shows.
        volatile std::uint8_t sum = 0;
        for (int i = 0; i < count; ++i) {
            sum = sum + samples[i];
        }
    }
    // The pointer is freed and emptied on entry, whatever it held.
    count = readWavFile("/nonexistent/sound.wav", &samples);
    if (count != 0 || samples != nullptr) {
        std::abort();
    }
    return 0;
}
