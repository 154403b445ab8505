// WAV files that are empty, cut short or lying about their sizes: readWavFile
// gives 0 and an empty pointer, and never allocates what the file cannot hold.

#include "platform/riff.h"
#include "sound/wav_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void put32(Bytes& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// Writes the claimed size as given, whatever the data's length, and adds no pad byte. Data of odd
// length would leave the next chunk on an odd offset.
void putChunk(Bytes& bytes, const char* id, std::uint32_t claimed, const Bytes& data) {
    bytes.insert(bytes.end(), id, id + 4);
    put32(bytes, claimed);
    bytes.insert(bytes.end(), data.begin(), data.end());
}

const Bytes pcmFormat = {1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x22, 0x56, 0, 0, 1, 0, 8, 0};

// A claim of 0 stands for the true size of the form, so a form claiming 0 cannot be built this
// way.
Bytes wave(const Bytes& chunks, std::uint32_t claimed = 0) {
    Bytes bytes;
    Bytes form = {'W', 'A', 'V', 'E'};
    form.insert(form.end(), chunks.begin(), chunks.end());
    putChunk(bytes, "RIFF", claimed ? claimed : static_cast<std::uint32_t>(form.size()), form);
    return bytes;
}

Bytes withChunks(std::uint32_t dataClaimed, const Bytes& data) {
    Bytes chunks;
    putChunk(chunks, "fmt ", 16, pcmFormat);
    putChunk(chunks, "data", dataClaimed, data);
    return chunks;
}

class WavFiles : public ::testing::Test {
  protected:
    // One file per process: ctest runs the tests of this suite at once.
    std::string file = ::testing::TempDir() + "robust-" + std::to_string(getpid()) + ".wav";
    int read(const Bytes& bytes) {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        if (!bytes.empty()) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        }
        std::fclose(f);
        return readInto(file.c_str());
    }
    // The pointer is overwritten without being freed, so samples must be null, or released by the
    // caller, before each call. After a refusal it is null already. The small array put there
    // gives the reader something to free, and a null afterwards shows that it did not leave the
    // old pointer behind.
    int readInto(const char* name) {
        samples = new std::uint8_t[3]; // freed by the reader on entry
        int count = readWavFile(name, &samples);
        if (count == 0) {
            EXPECT_EQ(samples, nullptr);
        }
        return count;
    }
    void TearDown() override {
        delete[] samples;
        std::remove(file.c_str());
    }
    std::uint8_t* samples = nullptr;
};

} // namespace

TEST_F(WavFiles, BrokenFilesGiveNothing) {
    // The good file has 48 bytes: 12 for the form's header and type, 24 for the format chunk, 8
    // for the data header and 4 samples. The format data fills offsets 20 to 35, so a cut at 30
    // falls inside it, and a cut at 40 leaves the data chunk its id but no size.
    const Bytes good = wave(withChunks(4, {1, 2, 3, 4}));
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"RIFF header cut after its id", Bytes(good.begin(), good.begin() + 4)},
        {"cut inside the format chunk", Bytes(good.begin(), good.begin() + 30)},
        {"cut inside the data header", Bytes(good.begin(), good.begin() + 40)},
        {"cut inside the samples", Bytes(good.begin(), good.end() - 1)},
        {"data claims 2 GiB", wave(withChunks(0x7FFFFFFF, {1, 2, 3, 4}))},
        {"data claims 4 GiB - 1", wave(withChunks(0xFFFFFFFF, {1, 2, 3, 4}))},
        {"format chunk claims 4 GiB - 1",
         [] {
             Bytes chunks;
             putChunk(chunks, "fmt ", 0xFFFFFFFF, pcmFormat);
             putChunk(chunks, "data", 4, {1, 2, 3, 4});
             return wave(chunks);
         }()},
        {"form claims less than it holds", wave(withChunks(4, {1, 2, 3, 4}), 4)},
        {"a chunk before the format claims to cover the rest",
         [] {
             Bytes chunks;
             putChunk(chunks, "LIST", 0xFFFFFFF0, {'I', 'N', 'F', 'O'});
             Bytes rest = withChunks(4, {1, 2, 3, 4});
             chunks.insert(chunks.end(), rest.begin(), rest.end());
             return wave(chunks);
         }()},
        // Each empty chunk is a seek: millions of them took minutes.
        {"the format behind more empty chunks than the walk passes",
         [] {
             Bytes chunks;
             // The loop makes one empty chunk more than the limit. The file at the end of this
             // test has exactly as many as the limit and must still be read.
             for (int i = 0; i <= maxRiffChunksPassed; ++i) {
                 putChunk(chunks, "junk", 0, {});
             }
             Bytes rest = withChunks(4, {1, 2, 3, 4});
             chunks.insert(chunks.end(), rest.begin(), rest.end());
             return wave(chunks);
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.bytes), 0);
    }
    // The untouched file is read last, to show that the refusals above come from the damage and
    // not from the way the file is built.
    EXPECT_EQ(read(good), 4);
    SCOPED_TRACE("fewer empty chunks than the walk passes");
    delete[] samples; // what the good file gave
    samples = nullptr;
    Bytes chunks;
    for (int i = 0; i < maxRiffChunksPassed; ++i) {
        putChunk(chunks, "junk", 0, {});
    }
    Bytes rest = withChunks(4, {1, 2, 3, 4});
    chunks.insert(chunks.end(), rest.begin(), rest.end());
    EXPECT_EQ(read(wave(chunks)), 4);
}

// The bank gives the reader what it has room for: a larger data chunk is
// refused before a byte of it is read.
TEST_F(WavFiles, SamplesBeyondTheRoomGivenAreNotRead) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    const Bytes bytes = wave(withChunks(8, {1, 2, 3, 4, 5, 6, 7, 8}));
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    // The room is tried on both sides of the boundary: one byte short is refused, and an exact fit
    // is accepted.
    EXPECT_EQ(readWavFile(file.c_str(), &samples, 7), 0);
    EXPECT_STREQ(wavFileProblem(),
                 "its 8 bytes of samples are more than the 7 bytes left for sounds");
    EXPECT_EQ(readWavFile(file.c_str(), &samples, 8), 8);
}

TEST_F(WavFiles, MissingFilesAndDirectoriesGiveNothing) {
    EXPECT_EQ(readInto("/nonexistent/knock.wav"), 0);
    // On Linux a directory can be opened for reading and fails at the first read, so it can get
    // further than a missing name does.
    EXPECT_EQ(readInto(::testing::TempDir().c_str()), 0);
    EXPECT_EQ(readInto(""), 0);
}
