/*
 * Turns the command line of verlet-capture into a CaptureOptions, or into the exit code the
 * process has to end with. parseCaptureOptions stores one flag at a time and checks combinations
 * after the last one, so the order of the flags does not matter. An empty optional means that the
 * run may go on; a value in it is returned by main as it stands. A replay replaces the frame count
 * after parsing, so main calls checkCaptureSheet only then, when the count is final. The number
 * and key readers just answer false and leave the message to their caller.
 */
#include "tools/capture/capture_options.h"

#include "base/command_line.h"
#include "platform/output_path.h"
#include "platform/window/window.h"
#include "tools/capture/capture_outputs.h"
#include "tools/capture/video_file.h"
#include "tools/common/output_file.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

// The limits in this text are typed by hand and have to follow the code. For example, 1460873 is 4
// GiB divided by the 2940 bytes of one frame's sound: 44100 / 60 = 735 samples, times two
// channels, times two bytes. VIDEO_FORMATS is a placeholder that captureUsageText fills in, so it
// must stay in the text exactly once.
const char* captureUsage =
    "usage: verlet-capture [--dir DIR] [--frames N] [--keys F:KEY[,F:KEY...]] [--png-every K]\n"
    "                      [--out DIR] [--sheet FILE] [--audio FILE.wav] [--trace FILE.csv]\n"
    "                      [--replay FILE] [--video FILE]\n"
    "       verlet-capture -h | --help | --version\n"
    "Runs the demo headless and deterministically: offscreen video, a loopback sound mix,\n"
    "and a clock that advances 1000/60 ms per frame.\n"
    "  --dir DIR         work in DIR, where gamesettings.xml is read (default .)\n"
    "  --frames N        frames to run before Escape is sent (default 120)\n"
    "  --keys LIST       keys sent just before frame F; KEY is space, enter, backspace or escape\n"
    "  --png-every K     write the back buffer every K frames as OUT/frame-NNNNN.png\n"
    "  --out DIR         where frame pictures go (default out)\n"
    "  --sheet FILE      one PNG contact sheet of the written frames, at most 120 of them\n"
    "                    (so --png-every K needs N / K from 1 to 120)\n"
    "  --audio FILE.wav  the sound mix, 16-bit stereo PCM, written as it is mixed; a WAV file\n"
    "                    holds at most 1460873 frames of it (4 GiB)\n"
    "  --trace FILE.csv  the body list after every frame (step = frame number)\n"
    "  --replay FILE     run the session recorded in FILE (verlet-demo --record): its\n"
    "                    frames and its keys with the elapsedMs they saw, in place of\n"
    "                    --frames and --keys\n"
    "  --video FILE      the run as one video with its sound, 60 frames a second at the\n"
    "                    back buffer's size; this build writes VIDEO_FORMATS\n"
    "  -h, --help        show this text\n"
    "  --version         show the version\n"
    "Every value may also follow its flag after '=' (--frames=300); \"--\" ends the options.\n"
    "A file that cannot be written whole is not left behind; the run then ends with exit\n"
    "code 1, as it does when DIR cannot be worked in or the recording cannot be replayed.\n"
    "On a terminal, standard error shows how far the run is while it lasts.\n";

namespace {

int fail(const std::string& problem) {
    return usageError("verlet-capture", problem);
}

// Both limits fit a 32-bit int, which readCount relies on. The key limit is the higher one, so a
// key placed beyond the run still parses and gets the clearer message of the check at the end of
// parseCaptureOptions.
constexpr long long maxFrames = 100000000;
constexpr long long maxKeyFrame = 1000000000;

// Parses in long long and narrows afterwards, so high must not exceed what an int holds. On
// failure *value keeps what it had, such as an option's default.
bool readCount(const std::string& text, long long low, long long high, int* value) {
    long long number = 0;
    if (!parseWholeNumber(text, low, high, &number)) {
        return false;
    }
    *value = static_cast<int>(number);
    return true;
}

// Names match exactly, in lower case: "Space" is refused, and so is an empty name.
bool keyCodeOf(const char* name, unsigned* code) {
    static const struct {
        const char* name;
        unsigned code;
    } keys[] = {{"space", keySpace},
                {"enter", keyEnter},
                {"backspace", keyBackspace},
                {"escape", keyEscape}};
    for (const auto& key : keys) {
        if (std::strcmp(name, key.name) == 0) {
            *code = key.code;
            return true;
        }
    }
    return false;
}

// "F:KEY[,F:KEY...]"
bool readKeys(const char* text, std::vector<ScriptedKey>* keys) {
    std::string list(text);
    size_t start = 0;
    // The <= matters for a trailing comma. "5:space," has 8 characters, so after its comma start
    // is 8; the loop runs once more, finds an empty item without a colon and refuses the list. An
    // empty text is refused the same way.
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::string item = list.substr(start, comma == std::string::npos ? comma : comma - start);
        // Only the first colon splits the item: "5:6:space" asks for a key named "6:space", which
        // does not exist.
        size_t colon = item.find(':');
        if (colon == std::string::npos) {
            return false;
        }
        ScriptedKey key{};
        if (!readCount(item.substr(0, colon), 1, maxKeyFrame, &key.frame) ||
            !keyCodeOf(item.c_str() + colon + 1, &key.keyCode)) {
            return false;
        }
        // Keys are appended, so a second --keys adds to the first, and a key listed twice for one
        // frame is posted twice.
        keys->push_back(key);
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return true;
}

bool endsWithIgnoringCase(const std::string& text, const char* end) {
    const std::size_t length = std::strlen(end);
    if (text.size() < length) {
        return false;
    }
    // Only the text is folded, and only for ASCII letters, so end must be given in lower case:
    // "A.PNG" ends with ".png", but nothing would match ".PNG".
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[text.size() - length + i];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != end[i]) {
            return false;
        }
    }
    return true;
}

// The extension of a file name (without the dot), or empty where its last
// part has none.
std::string extensionOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "out.d/sheet" has no extension, and neither
    // has "sheet." with nothing after its dot.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot + 1 == path.size()) {
        return "";
    }
    return path.substr(dot + 1);
}

// The path points into the options being checked, so a table of these must not outlive them.
struct NamedOutput {
    const char* flag;
    const std::string* path;
    const char* extension; // the one its format has; null: any
};

// A name with an extension other than its format's would hold a file that
// is not what its name says (a PNG in x.jpg); a name written in place (a
// device, a pipe) has no say. Two outputs on one name would leave one of
// them lost under the other.
std::optional<int> checkOutputNames(const CaptureOptions& options) {
    const NamedOutput outputs[] = {{"--sheet", &options.sheetFile, "png"},
                                   {"--audio", &options.audioFile, "wav"},
                                   {"--trace", &options.traceFile, nullptr},
                                   {"--video", &options.videoFile, nullptr}};
    for (const NamedOutput& output : outputs) {
        const std::string& path = *output.path;
        if (path.empty() || writtenInPlace(path) || !output.extension) {
            continue;
        }
        const std::string extension = extensionOf(path);
        // A name without an extension is accepted as it is. For --sheet, "sheet" and "sheet.PNG"
        // pass, while "sheet.jpg" is refused.
        if (!extension.empty() &&
            !endsWithIgnoringCase(path, (std::string(".") + output.extension).c_str())) {
            return fail(std::string(output.flag) + " writes a ." + output.extension +
                        " file, not ." + extension + ": '" + path + "'");
        }
    }
    // Starting second just after first compares each pair once and never an output with itself.
    // Outputs not asked for have empty paths, which would all be equal, hence the test for empty.
    for (const NamedOutput& first : outputs) {
        for (const NamedOutput* second = &first + 1; second != std::end(outputs); ++second) {
            if (!first.path->empty() && *first.path == *second->path &&
                !writtenInPlace(*first.path)) {
                return fail(std::string(first.flag) + " and " + second->flag +
                            " name the same file, '" + *first.path + "': each needs its own");
            }
        }
    }
    return std::nullopt;
}

} // namespace

// A sheet of no frames would be a picture of no pixels, which no PNG can be.
std::optional<int> checkCaptureSheet(const CaptureOptions& options) {
    if (!options.videoFile.empty() && options.frames < 1) {
        return fail("--video needs at least one frame");
    }
    if (options.sheetFile.empty()) {
        return std::nullopt;
    }
    // Rounds down, matching the capture, which keeps a picture when the frame number divides by
    // pngEvery: 100 frames with K = 30 give 3 pictures, at 30, 60 and 90. Without --png-every the
    // count is 0, which also avoids dividing by zero.
    const int pictures = options.pngEvery > 0 ? options.frames / options.pngEvery : 0;
    if (pictures < 1) {
        return fail("--sheet needs frame pictures: give --png-every K with K from 1 to --frames");
    }
    if (pictures > maxSheetFrames) {
        return fail("--sheet holds at most " + std::to_string(maxSheetFrames) +
                    " frames: --frames / --png-every is more");
    }
    return std::nullopt;
}

// The options may be partly filled when an exit code is returned, so they are only to be used
// after an empty result.
std::optional<int> parseCaptureOptions(int argc, char** argv, CaptureOptions* options) {
    ArgumentReader arguments = readArguments(argc, argv);
    while (nextArgument(&arguments)) {
        const std::string& flag = arguments.flag;
        if (arguments.operand) {
            return fail(unexpectedArgument(flag));
        }
        if (isHelpFlag(flag) || isVersionFlag(flag)) {
            if (arguments.hasJoined) {
                return fail(takesNoValue(flag));
            }
            if (isHelpFlag(flag)) {
                std::fputs(captureUsageText().c_str(), stdout);
            } else {
                printVersion("verlet-capture");
            }
            // Help and version end the run at once, ignoring later arguments; the code is 0 only
            // if standard output could be closed properly.
            return closeStandardOutput("verlet-capture") ? 0 : 1;
        }
        // Keep this list in step with the branches below. The last branch takes whatever is left
        // as --trace, so a flag added only here would overwrite the trace file's name.
        static const char* const valueFlags[] = {"--dir",    "--frames", "--keys",  "--png-every",
                                                 "--out",    "--sheet",  "--audio", "--trace",
                                                 "--replay", "--video"};
        bool known = false;
        for (const char* name : valueFlags) {
            known = known || flag == name;
        }
        if (!known) {
            return fail(unknownOption(flag));
        }
        std::string value;
        if (!takeValue(&arguments, &value)) {
            return fail(needsValue(flag));
        }
        if (flag == "--dir") {
            options->dir = value;
        } else if (flag == "--frames") {
            if (!readCount(value, 0, maxFrames, &options->frames)) {
                return fail(needsWholeNumber(flag, 0, maxFrames, value));
            }
            // Recorded separately because --frames 120 looks just like the default, yet must still
            // be refused together with --replay.
            options->framesGiven = true;
        } else if (flag == "--keys") {
            if (!readKeys(value.c_str(), &options->keys)) {
                return fail("--keys needs F:KEY[,F:KEY...] with F a whole number from 1 to " +
                            std::to_string(maxKeyFrame) +
                            " and KEY one of space, enter, backspace, escape, got '" + value + "'");
            }
        } else if (flag == "--png-every") {
            if (!readCount(value, 1, maxFrames, &options->pngEvery)) {
                return fail(needsWholeNumber(flag, 1, maxFrames, value));
            }
        } else if (flag == "--out") {
            options->outDir = value;
        } else if (flag == "--sheet") {
            options->sheetFile = value;
        } else if (flag == "--audio") {
            options->audioFile = value;
        } else if (flag == "--replay") {
            options->replayFile = value;
        } else if (flag == "--video") {
            options->videoFile = value;
        } else {
            options->traceFile = value;
        }
    }
    if (!options->videoFile.empty()) {
        if (const std::string problem = checkVideoName(options->videoFile); !problem.empty()) {
            return fail(problem);
        }
    }
    if (!options->replayFile.empty() && (options->framesGiven || !options->keys.empty())) {
        return fail("--replay gives the frames and the keys: --frames and --keys cannot be "
                    "given with it");
    }
    // Waits for the final --frames: "--keys 200:space --frames 300" is fine in either order. Frame
    // 300 itself is allowed, 301 is not. With --replay the key list is empty here, so the count
    // still to come from the recording does not matter.
    for (const ScriptedKey& key : options->keys) {
        if (key.frame > options->frames) {
            return fail("--keys sends a key before frame " + std::to_string(key.frame) +
                        ", after the last of the " + std::to_string(options->frames) +
                        " frames: it would never be sent");
        }
    }
    return checkOutputNames(*options);
}

// The formats are those of the libraries the tool runs on, wrapped to the
// usage's width.
std::string captureUsageText() {
    std::string usage = captureUsage;
    const std::size_t at = usage.find("VIDEO_FORMATS");
    std::string formats = videoFormatsText() + ".";
    // The width already used on the placeholder's line, counted from the character after the last
    // newline.
    std::size_t column = at - usage.rfind('\n', at) - 1;
    std::string wrapped;
    for (std::size_t start = 0; start < formats.size();) {
        std::size_t end = formats.find(' ', start);
        end = end == std::string::npos ? formats.size() : end;
        const std::string word = formats.substr(start, end - start);
        // The 1 stands for the space before the word. A word that would pass column 88 moves to a
        // new line, indented by 20 to line up with the descriptions, and then needs no space of
        // its own.
        if (column + 1 + word.size() > 88) {
            wrapped += "\n" + std::string(20, ' ');
            column = 20;
        } else if (!wrapped.empty()) {
            wrapped += ' ';
            ++column;
        }
        wrapped += word;
        column += word.size();
        start = end + 1;
    }
    // 13 is the length of VIDEO_FORMATS, so the placeholder goes and the rest of the usage stays.
    return usage.replace(at, 13, wrapped);
}
