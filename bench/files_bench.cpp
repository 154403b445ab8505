// Reading the default assets: each WAV file the settings name, and the
// settings document itself with the lookups start-up makes. For the record.
#include "settings/settings.h"
#include "sound/wav_reader.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The initialiser of a static runs once, so chdir is called once however many benchmarks ask; a
// second chdir to a relative folder would look for it inside the first. Later calls return the
// first outcome.
bool enteredAssets() {
    static const bool entered = [] {
        const char* folder = std::getenv("VERLET_ASSETS");
        return chdir(folder ? folder : "assets") == 0;
    }();
    return entered;
}

// Lists the names in row order and leaves out rows with an empty one. Each name is copied into a
// string, so the list outlives the local document. A document that fails to load gives an empty
// list.
std::vector<std::string> soundFiles() {
    std::vector<std::string> files;
    TiXmlDocument document(settingsFileName);
    if (loadSettings(document) != nullptr) {
        return files;
    }
    SoundRowCursor cursor = firstSoundRow(chooseSoundsElement());
    SoundRow row;
    while (nextSoundRow(&cursor, &row)) {
        if (row.file[0] != '\0') {
            files.push_back(row.file);
        }
    }
    return files;
}

// A file that cannot be opened counts as 0 bytes, which makes the reported rate 0 and does not
// stop the benchmark.
std::int64_t fileSize(const char* name) {
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) {
        return 0;
    }
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    return size;
}

void readWav(benchmark::State& state) {
    const std::vector<std::string> files =
        enteredAssets() ? soundFiles() : std::vector<std::string>{};
    if (files.empty()) {
        state.SkipWithError("no sound files in the default settings");
        return;
    }
    std::int64_t bytes = 0;
    std::uint8_t* samples = nullptr;
    // One iteration reads the whole list, so the time is for all files together; the list was
    // built before the clock started.
    for (auto _ : state) {
        for (const std::string& file : files) {
            bytes += readWavFile(file.c_str(), &samples);
            delete[] samples;
            samples = nullptr;
        }
    }
    state.SetBytesProcessed(bytes);
    state.counters["files"] = double(files.size());
}

// Start-up's reading of the settings: load and parse the document, then every
// lookup the program makes of it.
void loadAllSettings(benchmark::State& state) {
    if (!enteredAssets()) {
        state.SkipWithError("no assets folder");
        return;
    }
    for (auto _ : state) {
        // Constructed inside the loop so that each iteration loads from nothing; the lookups below
        // take no document and rely on this load having succeeded.
        TiXmlDocument document(settingsFileName);
        if (loadSettings(document) != nullptr) {
            // SkipWithError does not leave the loop by itself, hence the return.
            state.SkipWithError("the default settings do not load");
            return;
        }
        readWindowSettings();
        int channels = 0, bits = 0, rate = 0;
        readSoundFormatSettings(&channels, &bits, &rate);
        char background[backgroundPathSize];
        benchmark::DoNotOptimize(findBackgroundPicture(background));
        char sprite[spritePathSize];
        for (const char* name : {"ball", "woodcircle", "spring", "stick"}) {
            benchmark::DoNotOptimize(findSpriteFile(name, sprite));
        }
        benchmark::DoNotOptimize(countSoundRows(chooseSoundsElement()));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * fileSize(settingsFileName));
}

BENCHMARK(readWav)->Unit(benchmark::kMicrosecond);
BENCHMARK(loadAllSettings)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
