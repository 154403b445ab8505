// The whole program (verlet-capture: the real start-up, renderer and sound bank,
// headless) started on bad settings and bad files. A fatal outcome ends with
// one of the program's messages and exit code 1; a silent one runs its frames
// and ends with 0.

#include "platform/picture.h"
#include "settings/settings.h"
#include "sound/wav_reader.h"
#include "tests/harness/shipped_settings.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

// The shipped settings on a small window, so that the runs are quick.
const std::string shippedSettings = shippedSettingsSized(320, 240);

// The shipped settings with one text replaced.
std::string edited(const std::string& from, const std::string& to) {
    std::string text = shippedSettings;
    // Only the first match is replaced. Text that isn't in the shipped settings is reported as a
    // failure and the settings come back unchanged, since replace at npos would throw and end the
    // whole table of cases.
    std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// What one run leaves to check. The exit code is the one run() works out, so a program ended by a
// signal shows as 128 or more and cannot pass for the expected 0 or 1.
struct Outcome {
    int exitCode;
    std::string messages; // stderr
};

// Gives each test a folder of its own with copies of the pictures and sounds, which it may damage
// freely. No settings file is copied: a test has to put gamesettings.xml there before it starts
// the program, unless its absence is the case.
class BadSettings : public ::testing::Test {
  protected:
    std::string dir;

    void SetUp() override {
        // mkdtemp writes the chosen name over the six X's, so this has to be a writable array, and
        // dir is taken from it only afterwards.
        char pattern[] = "/tmp/verlet-robust-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        run("cp " + std::string(VERLET_ASSETS) + "/*.png " + std::string(VERLET_ASSETS) +
            "/*.wav '" + dir + "'");
    }
    // Recursive, because tests leave directories, links and FIFOs behind. A link is removed
    // itself, not what it points to.
    void TearDown() override { run("rm -rf '" + dir + "'"); }

    static int run(const std::string& command) {
        // system() returns a wait status, not an exit code. An exit with 124 gives 124; a shell
        // ended by SIGKILL, signal 9, gives 128 + 9 = 137.
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    void write(const std::string& name, const std::string& bytes) {
        // Binary mode keeps zero bytes and line ends as given. The stream is a temporary, so the
        // file is closed and complete before the next statement can start the program. Within the
        // fixture this name hides the system's write(), which therefore needs its leading "::".
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    }
    void makeDirectory(const std::string& name) { mkdir((dir + "/" + name).c_str(), 0777); }

    // A run that hangs or grows without end is stopped after a while and ends
    // with 124 (or 137).
    Outcome start(int frames = 5) {
        std::string errors = dir + "/stderr.txt";
        // After 30 s timeout sends SIGTERM, and 5 s later SIGKILL. The shell empties stderr.txt
        // before each run, so no message of an earlier case is read again.
        int code = run("timeout -k 5 30 " + std::string(VERLET_CAPTURE) + " --dir '" + dir +
                       "' --frames " + std::to_string(frames) + " >/dev/null 2>'" + errors + "'");
        std::ifstream in(errors);
        std::stringstream text;
        // With an empty file this sets the stream's fail bit, but str() still gives an empty
        // string, which is what the silent cases compare with.
        text << in.rdbuf();
        return {code, text.str()};
    }
    // Within an address space of 1 GiB, where reading gigabytes fails.
    Outcome run1GiB() {
        std::string errors = dir + "/stderr.txt";
        // The limit is counted in KiB: 1048576 * 1024 bytes is 1 GiB. It is set in the shell that
        // system() starts, so timeout and the program inherit it while the test process keeps its
        // own limits. The settings file has to be in place already.
        int code = run("ulimit -v 1048576; timeout -k 5 30 " + std::string(VERLET_CAPTURE) +
                       " --dir '" + dir + "' --frames 5 >/dev/null 2>'" + errors + "'");
        std::ifstream in(errors);
        std::stringstream text;
        text << in.rdbuf();
        return {code, text.str()};
    }
    Outcome startWith(const std::string& settings) {
        // An empty text still makes a file, of 0 bytes. The case without any file has to call
        // start() directly.
        write("gamesettings.xml", settings);
        return start();
    }
};

const char* cannotLoad = "Cannot load settings file gamesettings.xml.";
const char* noSettingsTag = "Cannot find <settings> tag in gamesettings.xml.";
// Only a fragment, so that one text serves for every refused size, whatever numbers the message
// holds.
const char* unusableSize = "is not usable";

// One row of a table: what to start with and what has to come out. expectOutcome reads only the
// code and the message, so callers that start the program their own way leave settings empty.
struct Case {
    const char* name;
    std::string settings;
    int exitCode;
    std::string message; // a text stderr holds; empty: stderr stays empty
};

void expectOutcome(const Outcome& outcome, const Case& c) {
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.messages;
    // An empty message needs a branch of its own: find("") succeeds on any text, so the search
    // below would accept every stray line.
    if (c.message.empty()) {
        EXPECT_EQ(outcome.messages, "");
    } else {
        EXPECT_NE(outcome.messages.find(c.message), std::string::npos) << outcome.messages;
    }
}

std::string garbage(std::size_t size) {
    // The fixed seed makes the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& b : bytes) {
        b = static_cast<char>(random());
    }
    return bytes;
}

// Well-formed at any depth, so a refusal is due to the nesting and not to a missing end tag. Two
// levels give <settings><a><a></a></a></settings>; 100,000 levels give 700,021 bytes.
std::string nestedSettings(int levels) {
    std::string text = "<settings>";
    for (int i = 0; i < levels; ++i) {
        text += "<a>";
    }
    for (int i = 0; i < levels; ++i) {
        text += "</a>";
    }
    return text + "</settings>";
}

} // namespace

TEST_F(BadSettings, TheFileItself) {
    // The replace keeps the length at ten million while the comment's text begins with "xx", and
    // the space keeps its dashes apart from the closing mark. The real settings follow it, so this
    // row has to run normally.
    const std::string longComment =
        "<!--" + std::string(10'000'000, '-').replace(0, 2, "xx") + " -->";
    // The row with <settings> below <root> cuts off whatever stands before the <settings> tag, as
    // an XML declaration may not stand inside an element. It then parses, and what fails is the
    // search at the top level.
    const Case cases[] = {
        {"empty", "", 1, cannotLoad},
        {"not XML", "width=640 height=480\n", 1, cannotLoad},
        {"binary garbage", garbage(4096), 1, cannotLoad},
        {"10 MB of garbage", garbage(10'000'000), 1, cannotLoad},
        {"10 MB of comment before the settings", longComment + shippedSettings, 0, ""},
        {"unclosed element", "<settings><game name='x'>", 1, cannotLoad},
        {"nested 100,000 levels deep", nestedSettings(100000), 1, cannotLoad},
        {"<settings> not at the top",
         "<root>" + shippedSettings.substr(shippedSettings.find("<settings>")) + "</root>", 1,
         noSettingsTag},
        {"only a declaration and a comment", "<?xml version='1.0'?><!-- settings -->", 1,
         noSettingsTag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectOutcome(startWith(c.settings), c);
    }
    SCOPED_TRACE("no file");
    // The last row's file is still there, and startWith would write a new one, hence the removal
    // and the plain start().
    std::remove((dir + "/gamesettings.xml").c_str());
    expectOutcome(start(), {"", "", 1, cannotLoad});
}

TEST_F(BadSettings, WindowSizes) {
    // The texts to replace hold the 320 and 240 that shippedSettings was made with; if those
    // change, edited() reports each row. "640px" is expected to run, its digits being enough.
    // 99999999999 cut to 32 bits is 1215752191, still positive, so a test for sizes below 1 would
    // let it through and only an upper limit stops it.
    const Case cases[] = {
        {"width 0", edited("width=\"320\"", "width=\"0\""), 1, unusableSize},
        {"height negative", edited("height=\"240\"", "height=\"-240\""), 1, unusableSize},
        {"width abc", edited("width=\"320\"", "width=\"abc\""), 1, unusableSize},
        {"no renderer", edited("<renderer", "<notrenderer"), 1, unusableSize},
        {"width 640px", edited("width=\"320\"", "width=\"640px\""), 0, ""},
        // Beyond what a window can be made: the program's own clear message.
        {"width 100000", edited("width=\"320\"", "width=\"100000\""), 1, unusableSize},
        {"height 2147483647", edited("height=\"240\"", "height=\"2147483647\""), 1, unusableSize},
        {"width 99999999999 (wraps)", edited("width=\"320\"", "width=\"99999999999\""), 1,
         unusableSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectOutcome(startWith(c.settings), c);
    }
}

// Sound problems are silent: the program runs on, with fewer sounds or none.
// Every row that stays silent says so on stderr, whatever the reason.
TEST_F(BadSettings, SoundValuesRunSilently) {
    // Has to match the shipped element to the letter, double quotes included. The replacements use
    // single quotes, which mean the same in XML.
    const std::string format = "<sound cps=\"1\" bps=\"16\" rate=\"22050\"/>";
    const std::string unplayable = "Sound row 0, \"knock.wav\": the sound device cannot play ";
    // OpenAL Soft gives 256 voices: row 0 takes them all.
    const std::string noVoice =
        "Sound row 1, \"bounce.wav\": not read: the sound device has no voice left";
    // Every row expects exit code 0; only the text on stderr differs. The two rows with no copies
    // or fewer expect no text at all, whereas 256 copies in row 0 are reported by row 1, the first
    // to find no voice. Messages that hold the test folder's path are matched from the "/" before
    // the file name, as the folder's name changes from run to run.
    const Case cases[] = {
        {"7 channels", edited(format, "<sound cps='7' bps='16' rate='22050'/>"), 0, unplayable},
        {"12 bits", edited(format, "<sound cps='1' bps='12' rate='22050'/>"), 0, unplayable},
        {"rate 0", edited(format, "<sound cps='1' bps='16' rate='0'/>"), 0, unplayable},
        {"negative values", edited(format, "<sound cps='-1' bps='-16' rate='-22050'/>"), 0,
         unplayable},
        {"huge values", edited(format, "<sound cps='2000000000' bps='64' rate='2147483647'/>"), 0,
         unplayable},
        {"copies 0", edited("copies=\"4\"", "copies=\"0\""), 0, ""},
        {"copies -5", edited("copies=\"4\"", "copies=\"-5\""), 0, ""},
        {"copies 256", edited("copies=\"4\"", "copies=\"256\""), 0, noVoice},
        {"copies 2,000,000,000", edited("copies=\"4\"", "copies=\"2000000000\""), 0, noVoice},
        {"no level 0", edited("level=\"0\"", "level=\"1\""), 0,
         "/gamesettings.xml: no <sounds> set has level 0 (read: level=\"1\"); the demo is "
         "silent\n"},
        {"no format element", edited(format, ""), 0,
         "/gamesettings.xml: no <sound> format element under <settings>; every sound is played as "
         "1 channel of 8 bits at 22050 Hz\n"},
        {"file name longer than its buffer", edited("knock.wav", std::string(1000, 'k') + ".wav"),
         0, "Sound row 0: no file attribute, or a name longer than 63 characters\n"},
        {"file name with directory parts", edited("knock.wav", "./sub/../knock.wav"), 0, ""},
        {"file is a directory", edited("knock.wav", "sub"), 0, "Sound row 0, \"sub\": "},
        {"absolute path to nothing", edited("knock.wav", "/nonexistent/knock.wav"), 0,
         "Sound row 0, \"/nonexistent/knock.wav\": /nonexistent/knock.wav: no such file\n"},
    };
    // Needed by two rows: "./sub/../knock.wav" resolves only if sub exists, and another row names
    // sub itself as the sound file.
    makeDirectory("sub");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectOutcome(startWith(c.settings), c);
    }
}

// Inputs well within the file size bounds that took minutes or gigabytes: each
// is refused, or its row stays silent with its line, within the run's 30 s.
TEST_F(BadSettings, InputsThatWouldTakeMinutesOrGigabytes) {
    // Replaces the start of the <game> tag, so the rest of the tag still closes it. The added
    // names a0 to a199999 all differ, because a repeated attribute would be an XML error of
    // another kind. Together they take about 2.3 MB.
    std::string attributes = "<game name=\"Verlet Demo\"";
    for (int i = 0; i < 200000; ++i) {
        attributes += " a" + std::to_string(i) + "=\"1\"";
    }
    // A valid WAV whose format and data follow a million empty chunks.
    std::string chunks(8'000'000, '\0');
    // Writes an id into every eighth byte position; the four zero bytes left after it are the
    // chunk's size. 8,000,000 / 8 makes the million empty chunks.
    for (std::size_t at = 0; at < chunks.size(); at += 8) {
        chunks.replace(at, 4, "junk");
    }
    // The length is passed because the text holds zero bytes, at the first of which a plain C
    // string would end: 4 bytes of id, 4 of size and 16 of content make 24.
    const std::string format("fmt \x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xAC\0\0\x02\0\x10\0", 24);
    auto riff = [](const std::string& body) {
        // A RIFF size leaves out the 8 bytes of "RIFF" and the size itself but counts the 4 of
        // "WAVE". For chunks.wav that is 8,000,000 + 24 + 10 + 4 = 8,000,038. The loop puts the
        // lowest byte first, as the format asks.
        const std::uint32_t size = static_cast<std::uint32_t>(body.size() + 4);
        std::string header = "RIFF";
        for (int i = 0; i < 4; ++i) {
            header += static_cast<char>(size >> (8 * i));
        }
        return header + "WAVE" + body;
    };
    write("chunks.wav", riff(chunks + format + std::string("data\x02\0\0\0\0\0", 10)));
    // 30 MB of samples a row: two fit in what the bank holds, the third not.
    const std::uint32_t samples = 30'000'000;
    std::string data = "data";
    for (int i = 0; i < 4; ++i) {
        data += static_cast<char>(samples >> (8 * i));
    }
    write("large.wav", riff(format + data + std::string(samples, '\0')));
    // The shipped row 0. Its replacements take its place at the front, so they are counted from
    // row 0 and the messages below can name rows 1 and 2.
    const std::string rows = "<sound file=\"knock.wav\" copies=\"4\"/>";
    // The last message stops before the number of bytes the bank can still take, so the test does
    // not depend on that figure.
    const Case cases[] = {
        {"an element with 200,000 attributes", edited("<game name=\"Verlet Demo\"", attributes), 1,
         "attributes, more than the 256 allowed\n"},
        {"rows of a WAV of a million empty chunks",
         edited(rows, "<sound file='chunks.wav' copies='1'/><sound file='chunks.wav'/>"), 0,
         "Sound row 1, \"chunks.wav\": " + dir +
             "/chunks.wav: more chunks than any sound file has before its format or data\n"},
        {"rows of large WAVs past what the bank holds",
         edited(rows, "<sound file='large.wav' copies='1'/><sound file='large.wav'/>"
                      "<sound file='large.wav'/>"),
         0,
         "Sound row 2, \"large.wav\": " + dir +
             "/large.wav: its 30000000 bytes of samples are more than the "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectOutcome(startWith(c.settings), c);
    }
}

TEST_F(BadSettings, TextsAndPaths) {
    const std::string longText(100000, 'x');
    // 254 letters and one character of three bytes make 257 bytes, so a cut at 255 or 256 falls
    // inside the character. The long background path is matched by its first 200 letters only,
    // which leaves room for a message that is cut short.
    const Case cases[] = {
        {"title of 100,000 characters", edited("Verlet Demo", longText), 0, ""},
        {"title of cut UTF-8", edited("Verlet Demo", std::string(254, 'x') + "\xE2\x82\xAC"), 0,
         ""},
        {"background path longer than its buffer", edited("background.png", longText), 1,
         "Texture file " + std::string(200, 'x')},
        {"sprite path longer than its buffer", edited("stick.png", longText), 1,
         "Cannot load sprite \"stick\".\n"},
        {"sprite path with directory parts", edited("ball.png", "sub/../ball.png"), 0, ""},
        {"sprite file is a directory", edited("ball.png", "sub"), 1,
         "Cannot load sprite \"ball\".\n"},
        {"background file is a directory", edited("background.png", "sub"), 1,
         "Texture file sub not found"},
        {"no background image", edited("name=\"background\"", "name=\"Background\""), 1,
         "Texture file No background file specified in gamesettings.xml not found"},
        {"no sprites",
         [] {
             std::string text = edited("<sprites>", "<notsprites>");
             // The end tag has to be renamed along with the start tag, or the file would fail to
             // parse and give the settings message instead. 10 is the length of "</sprites>".
             return text.replace(text.find("</sprites>"), 10, "</notsprites>");
         }(),
         1, "Cannot load sprite \"ball\".\n"},
    };
    makeDirectory("sub");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectOutcome(startWith(c.settings), c);
    }
}

TEST_F(BadSettings, BrokenPictureAndSoundFiles) {
    std::ifstream in(dir + "/ball.png", std::ios::binary);
    // The extra parentheses keep this from being read as the declaration of a function. The good
    // bytes are taken before the loop starts to damage the files.
    std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ifstream wavIn(dir + "/knock.wav", std::ios::binary);
    std::string wav((std::istreambuf_iterator<char>(wavIn)), std::istreambuf_iterator<char>());
    std::string lyingPng = png;
    // In a PNG, 8 bytes of signature and the first chunk's length and type, 4 bytes each, come
    // before the width at 16 and the height at 20. The pixel data stays that of the small picture.
    lyingPng.replace(16, 8, std::string("\x00\x00\x20\x00\x00\x00\x20\x00", 8)); // 8192 square
    std::string lyingWav = wav;
    // In a plain 44-byte WAV header the data size stands at byte 40, lowest byte first:
    // 0x7FFFFFF0, or 2,147,483,632.
    lyingWav.replace(40, 4, "\xF0\xFF\xFF\x7F"); // the data chunk claims 2 GiB
    struct FileCase {
        const char* name;
        const char* file;
        std::string bytes;
        int exitCode;
        std::string message;
    };
    // A broken picture is fatal and a broken sound is not. The halved WAV keeps its header, so its
    // data chunk now claims more than follows; the 40 bytes of the background end shortly after
    // the PNG's header chunk.
    const FileCase cases[] = {
        {"empty sprite", "ball.png", "", 1, "Cannot load sprite \"ball\".\n"},
        {"truncated sprite", "ball.png", png.substr(0, png.size() / 2), 1,
         "Cannot load sprite \"ball\".\n"},
        {"sprite lying about its size", "ball.png", lyingPng, 1, "Cannot load sprite \"ball\".\n"},
        {"empty background", "background.png", "", 1, "Texture file background.png not found"},
        {"truncated background", "background.png", png.substr(0, 40), 1,
         "Texture file background.png not found"},
        {"empty sound", "knock.wav", "", 0, "knock.wav: not a RIFF WAVE file\n"},
        {"truncated sound", "knock.wav", wav.substr(0, wav.size() / 2), 0,
         "knock.wav: its data chunk is longer than the file\n"},
        {"sound lying about its size", "knock.wav", lyingWav, 0,
         "knock.wav: its data chunk is longer than the file\n"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.file, c.bytes);
        expectOutcome(startWith(shippedSettings), {c.name, "", c.exitCode, c.message});
        // Puts the good file back, so that each row runs with a single broken one.
        run("cp " + std::string(VERLET_ASSETS) + "/" + c.file + " '" + dir + "'");
    }
}

// After the box's own text, stderr names the file that was read, in full, and
// what is wrong with it. The whole of stderr is compared: nothing else shows.
TEST_F(BadSettings, MessagesSayWhatToFix) {
    std::ifstream in(dir + "/ball.png", std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string settings = dir + "/gamesettings.xml";
    // Unlike in Case, empty settings here mean that no file is written. A stderrText that ends in
    // a newline is the whole of stderr; one that does not is only its start.
    struct MessageCase {
        const char* name;
        std::string settings; // empty: no settings file at all
        const char* file;     // written with bytes when not null
        std::string bytes;
        int exitCode;
        std::string stderrText;
    };
    const MessageCase cases[] = {
        {"no settings file", "", nullptr, "", 1,
         "Cannot load settings file gamesettings.xml.\n" + settings +
             ": No such file or directory\n"},
        {"settings that do not parse", "<settings>\n  <game name='x'>\n</settings>\n", nullptr, "",
         1,
         "Cannot load settings file gamesettings.xml.\n" + settings +
             ":3:1: Error reading end tag.\n"},
        {"no <settings>", "<other/>", nullptr, "", 1,
         "Cannot find <settings> tag in gamesettings.xml.\n" + settings +
             ": no <settings> element at the top level\n"},
        {"background missing", edited("background.png", "gone.png"), nullptr, "", 1,
         "Texture file gone.png not found\n" + dir + "/gone.png: no such file\n"},
        {"background not named", edited("name=\"background\"", "name=\"sky\""), nullptr, "", 1,
         "Texture file No background file specified in gamesettings.xml not found\n" + settings +
             ": <images> has no <image name=\"background\">\n"},
        {"sprite not decodable", shippedSettings, "ball.png", png.substr(0, png.size() / 2), 1,
         "Cannot load sprite \"ball\".\n" + dir + "/ball.png: cannot be decoded: "},
        {"sprite not named", edited("name=\"stick\"", "name=\"stock\""), nullptr, "", 1,
         "Cannot load sprite \"stick\".\n" + settings +
             ": no <sprite name=\"stick\"> with a file (at most 259 characters) in <sprites>\n"},
        {"two sound files missing", edited("thud.wav", "gone.wav"), "bounce.wav", "RIFF", 0,
         "Sound row 1, \"bounce.wav\": " + dir + "/bounce.wav: not a RIFF WAVE file\n" +
             "Sound row 2, \"gone.wav\": " + dir + "/gone.wav: no such file\n"},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file) {
            write(c.file, c.bytes);
        }
        // The file of the row before would otherwise serve a row that wants none.
        std::remove(settings.c_str());
        const Outcome outcome = c.settings.empty() ? start() : startWith(c.settings);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        if (c.stderrText.back() == '\n') {
            EXPECT_EQ(outcome.messages, c.stderrText);
        } else { // the decoder's own reason follows
            // rfind from position 0 can match only at the very start, so this asks whether stderr
            // begins with the text.
            EXPECT_EQ(outcome.messages.rfind(c.stderrText, 0), 0u) << outcome.messages;
        }
        run("cp " + std::string(VERLET_ASSETS) + "/*.png " + std::string(VERLET_ASSETS) +
            "/*.wav '" + dir + "'");
    }
}

// A file that passes the size bound when it is opened and passes it while it
// is read: /proc/PID/smaps of a process of many mappings says 0 bytes to
// stat and holds tens of megabytes. Read within the bound, it is refused as
// too large, at once and in little memory; read to its end, the file of a
// writer that keeps up would never end.
TEST_F(BadSettings, FileThatGrowsPastTheBoundWhileRead) {
    // The child writes one byte here once its mappings are made; without that wait the program
    // could read smaps while it is still short.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // Neighbours of other protections are not merged into one mapping.
        const long page = sysconf(_SC_PAGESIZE);
        // Each turn maps a single page, readable and inaccessible by turns, and each separate
        // mapping adds its own block of lines to smaps.
        for (int i = 0; i < 30000; ++i) {
            mmap(nullptr, static_cast<std::size_t>(page), i % 2 ? PROT_READ : PROT_NONE,
                 MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        }
        const char byte = 1;
        (void)!::write(ready[1], &byte, 1);
        // The child has to stay alive through the run, as its /proc entry goes when it ends. The
        // SIGKILL below ends it.
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    close(ready[1]);
    const std::string proc = "/proc/" + std::to_string(holder) + "/smaps";
    ASSERT_EQ(symlink(proc.c_str(), (dir + "/gamesettings.xml").c_str()), 0);
    // These checks make sure the case is the intended one: stat has to show a regular file within
    // the bound, so that neither the file's kind nor its stated size can be the reason for the
    // refusal.
    struct stat status {};
    ASSERT_EQ(stat(proc.c_str(), &status), 0);
    ASSERT_TRUE(S_ISREG(status.st_mode));
    ASSERT_LT(static_cast<std::uint64_t>(status.st_size), maxSettingsFileBytes);
    const Outcome outcome = run1GiB();
    // Only after the run has ended, and before the expectations, so that no holder remains
    // whatever they find.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.messages;
    EXPECT_NE(outcome.messages.find(std::string(cannotLoad) + "\n" + dir +
                                    "/gamesettings.xml: larger than " +
                                    std::to_string(maxSettingsFileBytes) + " bytes\n"),
              std::string::npos)
        << outcome.messages;
}

// A working directory of 3,900 bytes: the detail line, longer than its 1,023
// bytes, keeps its start and the file's name and reason at its end.
TEST_F(BadSettings, ADeepWorkingDirectoryKeepsTheEndOfTheDetail) {
    std::string deep = dir;
    // Each step adds 201 bytes. From the 25 bytes of dir, 19 steps give 3,844 and the 20th gives
    // 4,045, which with "/gamesettings.xml" still fits the 4,096 bytes Linux allows for a path.
    while (deep.size() < 3900) {
        deep += "/" + std::string(200, 'd');
        ASSERT_EQ(mkdir(deep.c_str(), 0777), 0);
    }
    run("cp '" + dir + "'/*.png '" + dir + "'/*.wav '" + deep + "'");
    std::ofstream(deep + "/gamesettings.xml") << edited("stick.png", "gone.png");
    // Kept in the short folder, and the settings are written without write(), because the
    // fixture's helpers all work in dir and not in deep.
    const std::string errors = dir + "/stderr.txt";
    const int code = run("timeout -k 5 30 " + std::string(VERLET_CAPTURE) + " --dir '" + deep +
                         "' --frames 5 >/dev/null 2>'" + errors + "'");
    std::ifstream in(errors);
    std::string text, detail;
    std::getline(in, text);
    std::getline(in, detail);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(text, "Cannot load sprite \"stick\".");
    EXPECT_LE(detail.size(), 1023u);
    EXPECT_EQ(detail.substr(0, dir.size()), dir);
    EXPECT_NE(detail.find("..."), std::string::npos) << detail;
    const std::string end = "/gone.png: no such file";
    // Has to stop the test here: the sizes are unsigned, and with a shorter detail the subtraction
    // below would wrap.
    ASSERT_GE(detail.size(), end.size());
    EXPECT_EQ(detail.substr(detail.size() - end.size()), end) << detail;
}

// Names that lead to something other than a regular file, and files past the
// size no real one reaches: a file that cannot be loaded, each with its own
// outcome, in bounded time and memory.
TEST_F(BadSettings, NamesThatAreNoRegularFiles) {
    struct Target {
        const char* file;
        std::uint64_t maxBytes;
        int exitCode;
        std::string message;
    };
    // Each file comes with its own size bound and with how its failure shows: the settings and the
    // pictures end the program, the sound only loses its row.
    const Target targets[] = {
        {"gamesettings.xml", maxSettingsFileBytes, 1, cannotLoad},
        {"ball.png", maxPictureFileBytes, 1, "Cannot load sprite \"ball\".\n"},
        {"background.png", maxPictureFileBytes, 1, "Texture file background.png not found"},
        {"knock.wav", maxWavFileBytes, 0, "Sound row 0, \"knock.wav\": "},
    };
    struct Kind {
        const char* name;
        // A plain function pointer, so the lambdas capture nothing and get the path and the bound
        // as arguments. They return void, which ASSERT_EQ needs in order to leave them.
        void (*make)(const std::string& path, std::uint64_t maxBytes);
    };
    const Kind kinds[] = {
        {"a directory",
         [](const std::string& path, std::uint64_t) { ASSERT_EQ(mkdir(path.c_str(), 0777), 0); }},
        {"a link to /dev/zero",
         [](const std::string& path, std::uint64_t) {
             ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
         }},
        {"a FIFO",
         [](const std::string& path, std::uint64_t) { ASSERT_EQ(mkfifo(path.c_str(), 0666), 0); }},
        // The real file with a hole after it, one byte past the bound: it
        // would load if it were read.
        {"one byte too large",
         [](const std::string& path, std::uint64_t maxBytes) {
             // Lengthens the file without writing data, so even a large bound costs hardly any
             // disk space. One byte past the bound is the smallest size that has to be refused.
             ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(maxBytes + 1)), 0);
         }},
    };
    for (const Target& target : targets) {
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(target.file) + " is " + kind.name);
            // Written anew for each pair, before the target is changed, since the settings file
            // may itself be the target.
            write("gamesettings.xml", shippedSettings);
            const std::string path = dir + "/" + target.file;
            // mkdir, symlink and mkfifo fail on a name that exists, so the copy has to go first.
            // The size case needs that copy, because it lengthens it.
            if (std::string(kind.name) != "one byte too large") {
                std::remove(path.c_str());
            }
            kind.make(path, target.maxBytes);
            expectOutcome(start(), {kind.name, "", target.exitCode, target.message});
            // Has to come before the copying: cp would write through the link, wait on the FIFO
            // for a reader, or put the file inside the directory.
            run("rm -rf '" + path + "'");
            run("cp " + std::string(VERLET_ASSETS) + "/*.png " + std::string(VERLET_ASSETS) +
                "/*.wav '" + dir + "'");
        }
    }
}
