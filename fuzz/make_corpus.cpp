// Writes the seed corpus of the fuzz targets: small settings files, WAV
// files, pictures and recordings that reach the readers' main paths and their
// edges. The shipped gamesettings.xml is not copied here: scripts/fuzz seeds
// the settings target with it as it stands.
//   make_fuzz_corpus fuzz/corpus

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Set by main before the writers run; writeFile builds its paths from it.
std::string root;

// Writes root/target/name, making both folders on the way. The mkdir results are ignored because
// the folders already exist after the first file; a real failure shows up at fopen. mkdir makes
// one level, so the parent of root must exist. A file that can't be opened is reported and
// skipped, and the rest are still tried.
void writeFile(const std::string& target, const std::string& name, const Bytes& bytes) {
    std::string folder = root + "/" + target;
    mkdir(root.c_str(), 0777);
    mkdir(folder.c_str(), 0777);
    std::FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
    if (file == nullptr) {
        std::perror(name.c_str());
        return;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

void writeText(const std::string& target, const std::string& name, const std::string& text) {
    writeFile(target, name, Bytes(text.begin(), text.end()));
}

void writeSettings() {
    writeText("settings", "levels.xml",
              "<settings><sounds level='1'><sound file='a.wav' copies='2'/></sounds>"
              "<sounds><sound file='b.wav'/></sounds><sounds level='0'>"
              "<sound copies='-5'/><sound file='c.wav' copies='2000000000'/></sounds></settings>");
    // Number parsing at its edges: a leading blank and plus sign, a trailing unit, minus zero,
    // letters, and 99999999999, which does not fit 32 bits.
    writeText("settings", "numbers.xml",
              "<settings><renderer width=' +640px' height='-0'/><sound cps='abc' bps='99999999999'"
              " rate='0'/><renderer width='1'/></settings>");
    // An image without a name, two names that differ only in case, the second without a src, and
    // sprites with no file or with a path that ends in a slash.
    writeText("settings", "images.xml",
              "<settings><images><image src='x.png'/><image name='Background' src='y.png'/>"
              "<image name='background'/></images><sprites><sprite name='ball'/>"
              "<sprite name='stick' file='dir/'/></sprites></settings>");
    // A byte order mark, a tag inside a comment and another inside CDATA, and an unquoted
    // attribute. The entities in the name decode to <T&AB".
    writeText("settings", "markup.xml",
              "\xEF\xBB\xBF<?xml version='1.0'?><!DOCTYPE settings><!-- <a> -->\r\n"
              "<settings><game name='&lt;T&amp;&#x41;&#66;&quot;'>text<![CDATA[<b>]]></game>"
              "<?pi x?><unknown a=b/></settings>");
    // The byte E9 is a whole letter in Latin-1 but an unfinished sequence in UTF-8.
    writeText("settings", "latin.xml",
              "<?xml version='1.0' encoding='ISO-8859-1'?><settings><game name='caf\xE9'/>"
              "</settings>");
    writeText("settings", "nested.xml",
              "<settings><a><b><c><d><e><f/></e></d></c></b></a></settings>");
    writeText("settings", "notop.xml", "<root><settings><game name='x'/></settings></root>");
    writeText("settings", "broken.xml", "<settings><game name='x'></settings>");
    std::string longTitle(300, 'T');
    writeText("settings", "long.xml",
              "<settings><game name='" + longTitle + "'/><sounds level='0'><sound file='" +
                  longTitle + "'/></sounds></settings>");
}

// Low byte first, as RIFF stores numbers: 22050 is 0x5622 and becomes 22 56.
void put16(Bytes& bytes, unsigned value) {
    bytes.push_back(value & 0xFF);
    bytes.push_back((value >> 8) & 0xFF);
}

void put32(Bytes& bytes, std::uint32_t value) {
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

// Writes claimed as the size without comparing it with the data, so a chunk can lie about its
// length. Odd data gets a zero byte that the size leaves out: 33 bytes take 8 + 33 + 1 = 42. The
// id must have at least four characters.
void putChunk(Bytes& bytes, const char* id, const Bytes& data, std::uint32_t claimed) {
    bytes.insert(bytes.end(), id, id + 4);
    put32(bytes, claimed);
    bytes.insert(bytes.end(), data.begin(), data.end());
    if (data.size() & 1) {
        bytes.push_back(0);
    }
}

void putChunk(Bytes& bytes, const char* id, const Bytes& data) {
    putChunk(bytes, id, data, static_cast<std::uint32_t>(data.size()));
}

// Builds the 16-byte format body. The multiplication comes before the division by 8: two channels
// of 16 bits give 88200 bytes a second and 4 bytes a frame.
Bytes formatChunk(unsigned tag, unsigned channels, unsigned bits) {
    Bytes format;
    unsigned rate = 22050;
    put16(format, tag);
    put16(format, channels);
    put32(format, rate);
    put32(format, rate * channels * bits / 8);
    put16(format, channels * bits / 8);
    put16(format, bits);
    return format;
}

Bytes riff(const char* form, const Bytes& chunks) {
    Bytes bytes{'R', 'I', 'F', 'F'};
    put32(bytes, static_cast<std::uint32_t>(chunks.size() + 4));
    bytes.insert(bytes.end(), form, form + 4);
    bytes.insert(bytes.end(), chunks.begin(), chunks.end());
    return bytes;
}

// A ramp from 128 to 248 in steps of 8 that restarts every 16 bytes; count is in bytes, whatever
// the sample format.
Bytes samples(int count) {
    Bytes data;
    for (int i = 0; i < count; ++i) {
        data.push_back(static_cast<std::uint8_t>(128 + (i % 16) * 8));
    }
    return data;
}

void writeWavs() {
    Bytes chunks;
    putChunk(chunks, "fmt ", formatChunk(1, 1, 8));
    putChunk(chunks, "data", samples(32));
    writeFile("wav", "pcm8.wav", riff("WAVE", chunks));

    chunks.clear();
    Bytes list{'I', 'N', 'F', 'O'};
    putChunk(list, "INAM", Bytes{'x', 0, 'y'});
    putChunk(chunks, "LIST", list);
    putChunk(chunks, "fmt ", formatChunk(1, 2, 16));
    // Eight frames of four bytes: the 33 data bytes below hold these and one byte over.
    putChunk(chunks, "fact", Bytes{8, 0, 0, 0});
    putChunk(chunks, "data", samples(33)); // odd: a pad byte follows
    writeFile("wav", "pcm16-list-fact.wav", riff("WAVE", chunks));

    chunks.clear();
    putChunk(chunks, "fmt ", formatChunk(3, 1, 32));
    putChunk(chunks, "data", samples(16));
    writeFile("wav", "float.wav", riff("WAVE", chunks));

    chunks.clear();
    putChunk(chunks, "fmt ", formatChunk(1, 1, 8));
    // The claim is 15 below the largest signed 32-bit value, so adding a little more to it
    // overflows an int. The outer RIFF size stays true.
    putChunk(chunks, "data", samples(16), 0x7FFFFFF0); // claims far more than the file holds
    writeFile("wav", "lying-size.wav", riff("WAVE", chunks));

    chunks.clear();
    putChunk(chunks, "fmt ", Bytes{1, 0, 1, 0}); // too short
    putChunk(chunks, "data", samples(8));
    writeFile("wav", "short-format.wav", riff("WAVE", chunks));

    chunks.clear();
    putChunk(chunks, "avih", samples(8));
    // A complete RIFF form with a correct size, so a reader can step over it to the WAVE form
    // behind it.
    Bytes two = riff("AVI ", chunks);
    chunks.clear();
    putChunk(chunks, "fmt ", formatChunk(1, 1, 8));
    putChunk(chunks, "data", Bytes{});
    Bytes wave = riff("WAVE", chunks);
    two.insert(two.end(), wave.begin(), wave.end()); // an empty data chunk after another form
    writeFile("wav", "avi-then-empty.wav", two);
}

// Callback for stb_image_write, which may deliver a file in several pieces; each is added to the
// end, so the Bytes behind context must start empty.
void appendToBytes(void* context, void* data, int size) {
    Bytes* bytes = static_cast<Bytes*>(context);
    const std::uint8_t* from = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), from, from + size);
}

// Values wrap at 256, so i = 7 gives 259 - 256 = 3. As 37 is odd, no value repeats within 256
// bytes.
Bytes pixels(int width, int height, int channels) {
    Bytes data;
    for (int i = 0; i < width * height * channels; ++i) {
        data.push_back(static_cast<std::uint8_t>(i * 37));
    }
    return data;
}

void writePictures() {
    Bytes png;
    stbi_write_png_to_func(appendToBytes, &png, 3, 5, 4, pixels(3, 5, 4).data(), 3 * 4);
    writeFile("picture", "rgba-3x5.png", png);
    Bytes truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    writeFile("picture", "truncated.png", truncated);

    Bytes gray;
    stbi_write_png_to_func(appendToBytes, &gray, 1, 1, 1, pixels(1, 1, 1).data(), 1);
    writeFile("picture", "gray-1x1.png", gray);

    Bytes bmp;
    stbi_write_bmp_to_func(appendToBytes, &bmp, 3, 3, 3, pixels(3, 3, 3).data());
    writeFile("picture", "rgb-3x3.bmp", bmp);

    Bytes tga;
    stbi_write_tga_to_func(appendToBytes, &tga, 2, 3, 4, pixels(2, 3, 4).data());
    writeFile("picture", "rgba-2x3.tga", tga);

    Bytes jpg;
    stbi_write_jpg_to_func(appendToBytes, &jpg, 4, 4, 3, pixels(4, 4, 3).data(), 50);
    writeFile("picture", "rgb-4x4.jpg", jpg);

    // A PNG header that claims 100000 x 1 pixels: refused before decoding.
    Bytes wide = png;
    // The width follows the 8-byte signature and the chunk's length and type, 4 bytes each, so it
    // starts at 16. It is stored high byte first: 0x000186A0 is 100000.
    wide[16] = 0, wide[17] = 0x01, wide[18] = 0x86, wide[19] = 0xA0;
    writeFile("picture", "too-wide.png", wide);
}

} // namespace

// Sessions as the program records them, and their edges.
void writeRecordings() {
    const std::string header = "verlet-recording 1\nwindow 1024 768\n";
    writeText("recording", "session.txt",
              header + "key 1 space 0\nkey 55 space 994\nkey 55 enter 994\n"
                       "key 86 backspace 1511\nend 127\n");
    writeText("recording", "nothing.txt", "verlet-recording 1\nwindow 1 8192\nend 0\n");
    // The key falls one frame after the last, the latest place recording_fuzz accepts, and carries
    // the smallest 32-bit integer.
    writeText("recording", "after-last.txt", header + "key 8 space -2147483648\nend 7\n");
    writeText("recording", "windows-lines.txt",
              "verlet-recording 1\r\nwindow 800 600\r\nkey 3 enter 33\r\nend 4\r\n");
    writeText("recording", "truncated.txt", header + "key 5 space 80\n");
    // Frame 5 after frame 9 breaks the order that recording_fuzz requires of accepted recordings.
    writeText("recording", "out-of-order.txt", header + "key 9 space 130\nkey 5 space 80\nend 9\n");
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_corpus FOLDER\n");
        return 2;
    }
    root = argv[1];
    writeSettings();
    writeWavs();
    writePictures();
    writeRecordings();
    return 0;
}
