/*
 * Writes WAV files into a scratch folder, has readWavFile load them, and compares the result with
 * the samples put in, or expects 0 and a null pointer where the file is to be refused. One pointer
 * is handed to successive reads: the reader frees what it holds, and the fixture frees the last
 * block. The replaced array forms of new record the largest request in the whole program, so the
 * record is reset before it is judged.
 */
#include "sound/wav_reader.h"

#include "tests/sound/wav_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>

// The reader allocates its block with nothrow new[]. Replacing the array
// forms lets the tests see the largest block it ever asked for.
namespace {
std::size_t largestArrayRequest = 0;
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (size > largestArrayRequest) {
        largestArrayRequest = size;
    }
    // malloc may answer a size of 0 with null, which the caller would take for a lack of memory;
    // hence at least one byte.
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size) {
    // The throwing form goes through the other one, so its requests are recorded too.
    void* block = operator new[](size, std::nothrow);
    if (!block) {
        throw std::bad_alloc();
    }
    return block;
}
// The blocks come from malloc, so the matching delete forms have to hand them to free.
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

namespace {

class WavReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = enterScratchFolder();
        largestArrayRequest = 0;
    }
    void TearDown() override {
        delete[] samples;
        leaveScratchFolder(folder);
    }
    int read(const std::string& bytes) {
        writeFile("sound.wav", bytes);
        return readWavFile("sound.wav", &samples);
    }
    // Copies the samples out for comparison. It needs a count that the last read returned, since
    // nothing here checks the length.
    std::vector<std::uint8_t> returned(int count) const {
        return std::vector<std::uint8_t>(samples, samples + count);
    }

    std::string folder;
    std::uint8_t* samples = nullptr;
};

const std::string mono8 = "\x80\xff\x00"; // odd: the data chunk has a pad byte
// The length is given because the samples contain zero bytes, where a plain literal would end.
const std::string stereo16 = std::string("\x01\x00\xff\x7f\x00\x80\xfe\xff", 8);
const std::string pcmFormat = chunk("fmt ", formatData(1, 1, 22050, 8));

struct ReadCase {
    const char* name;
    std::string file;
    std::string expected; // empty: the file is refused
};

TEST_F(WavReaderTest, ReturnsTheDataChunkOrRefusesTheFile) {
    const ReadCase cases[] = {
        {"mono 8-bit", pcmWave(1, 22050, 8, mono8), mono8},
        {"stereo 16-bit", pcmWave(2, 44100, 16, stereo16), stereo16},
        {"LIST before fmt",
         riffForm("WAVE",
                  chunk("LIST", "INFOISFT" + le32(3) + "abc") + pcmFormat + chunk("data", mono8)),
         mono8},
        {"fact before data",
         riffForm("WAVE", pcmFormat + chunk("fact", le32(3)) + chunk("data", mono8)), mono8},
        // Read without its pad byte, the walk would land one byte short of "data".
        {"odd chunk with pad byte",
         riffForm("WAVE", pcmFormat + chunk("junk", "12345") + chunk("data", stereo16)), stereo16},
        {"a RIFF form before the WAVE form",
         chunk("RIFF", "AVI " + chunk("avih", "1234")) + pcmWave(1, 8000, 8, mono8), mono8},
        {"IEEE float",
         riffForm("WAVE", chunk("fmt ", formatData(3, 1, 22050, 32)) + chunk("data", stereo16)),
         ""},
        {"ADPCM",
         riffForm("WAVE", chunk("fmt ", formatData(2, 1, 22050, 4)) + chunk("data", stereo16)), ""},
        {"AVI form", riffForm("AVI ", pcmFormat + chunk("data", mono8)), ""},
        {"not RIFF at all", "RIFX" + le32(4) + "WAVE", ""},
        {"no fmt chunk", riffForm("WAVE", chunk("data", mono8)), ""},
        {"data before fmt", riffForm("WAVE", chunk("data", mono8) + pcmFormat), ""},
        {"no data chunk", riffForm("WAVE", pcmFormat + chunk("fact", le32(3))), ""},
        {"data outside the form", riffForm("WAVE", pcmFormat) + chunk("data", mono8), ""},
        {"data of size 0", riffForm("WAVE", pcmFormat + chunk("data", "")), ""},
        {"data longer than the file",
         riffForm("WAVE", pcmFormat + chunkClaiming("data", 1000, stereo16)), ""},
        {"truncated inside fmt", pcmWave(1, 22050, 8, mono8).substr(0, 28), ""},
        {"empty file", "", ""},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int count = read(c.file);
        // A wrong count ends the test here, before returned could copy past the end of the block.
        ASSERT_EQ(count, static_cast<int>(c.expected.size()));
        if (count == 0) {
            EXPECT_EQ(samples, nullptr);
        } else {
            EXPECT_EQ(returned(count), bytesOf(c.expected));
        }
    }
}

TEST_F(WavReaderTest, MissingFileGivesZeroAndFreesWhatThePointerHeld) {
    samples = new std::uint8_t[16];
    EXPECT_EQ(readWavFile("no such file.wav", &samples), 0);
    EXPECT_EQ(samples, nullptr);
}

TEST_F(WavReaderTest, AHeaderClaimingMoreThanTheFileHoldsAllocatesNothing) {
    // The claims run from a little more than the file holds, through 256 MiB, to nearly the
    // largest 32-bit size, where adding to it could overflow.
    for (std::uint32_t claimed : {64u, 0x10000000u, 0xFFFFFFF0u}) {
        SCOPED_TRACE(claimed);
        // The strings that make up the file use plain new and are not recorded, so a record of 0
        // means that the reader made no array at all.
        largestArrayRequest = 0;
        EXPECT_EQ(read(riffForm("WAVE", pcmFormat + chunkClaiming("data", claimed, mono8))), 0);
        EXPECT_EQ(samples, nullptr);
        EXPECT_EQ(largestArrayRequest, 0u);
    }
}

// A file written by sox, read back and compared with the raw samples that
// sox itself reports for it.
std::string runSox(const std::string& arguments) {
    std::string output;
    std::FILE* pipe = popen(("sox " + arguments + " 2>/dev/null").c_str(), "r");
    if (!pipe) {
        return output;
    }
    char block[4096];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, pipe)) > 0) {
        // The length is passed along because raw samples may contain zero bytes.
        output.append(block, got);
    }
    pclose(pipe);
    return output;
}

TEST_F(WavReaderTest, ReadsAFileWrittenBySoxAsSoxSeesIt) {
    runSox("-n -r 11025 -c 2 -b 16 -e signed-integer tone.wav synth 0.05 sine 440 sine 660");
    // The raw output is forced to little-endian, the byte order of the samples in a WAV file.
    const std::string raw = runSox("tone.wav -t raw -r 11025 -c 2 -b 16 -e signed-integer -L -");
    // 0.05 seconds at 11025 Hz are 551 whole frames of 4 bytes, 2204 bytes in all. Without sox the
    // test fails here and is not skipped.
    ASSERT_EQ(raw.size(), 11025u / 20 * 4) << "is sox installed?";
    const int count = readWavFile("tone.wav", &samples);
    ASSERT_EQ(count, static_cast<int>(raw.size()));
    EXPECT_EQ(returned(count), bytesOf(raw));
}

} // namespace
