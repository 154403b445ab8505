#include "tools/capture/capture_options.h"

#include "platform/window.h"
#include "tools/capture/capture_outputs.h"
#include "tools/common/command_line.h"
#include "tools/common/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* captureUsage =
    "usage: verlet-capture [--dir DIR] [--frames N] [--keys F:KEY[,F:KEY...]] [--png-every K]\n"
    "                      [--out DIR] [--sheet FILE] [--audio FILE.wav] [--trace FILE.csv]\n"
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
    "Every value may also follow its flag after '=' (--frames=300). A file that cannot be\n"
    "written whole is not left behind; the run then ends with exit code 1.\n";

namespace {

int fail(const char* what, const char* value) {
    std::fprintf(stderr, "verlet-capture: %s: '%s' (see --help)\n", what, value);
    return 2;
}

bool readCount(const char* text, long low, long high, int* value) {
    char* end = nullptr;
    errno = 0;
    long number = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || number < low || number > high) {
        return false;
    }
    *value = static_cast<int>(number);
    return true;
}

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
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::string item = list.substr(start, comma == std::string::npos ? comma : comma - start);
        size_t colon = item.find(':');
        if (colon == std::string::npos) {
            return false;
        }
        ScriptedKey key{};
        if (!readCount(item.substr(0, colon).c_str(), 1, 1000000000, &key.frame) ||
            !keyCodeOf(item.c_str() + colon + 1, &key.keyCode)) {
            return false;
        }
        keys->push_back(key);
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return true;
}

// A sheet of no frames would be a picture of no pixels, which no PNG can be.
std::optional<int> checkSheet(const CaptureOptions& options) {
    if (options.sheetFile.empty()) {
        return std::nullopt;
    }
    const int pictures = options.pngEvery > 0 ? options.frames / options.pngEvery : 0;
    if (pictures < 1) {
        return fail("--sheet needs frame pictures: give --png-every K with K from 1 to --frames",
                    options.sheetFile.c_str());
    }
    if (pictures > maxSheetFrames) {
        return fail("--sheet holds at most 120 frames: --frames / --png-every is more",
                    options.sheetFile.c_str());
    }
    return std::nullopt;
}

} // namespace

std::optional<int> parseCaptureOptions(int argc, char** argv, CaptureOptions* options) {
    ArgumentReader arguments = readArguments(argc, argv);
    while (nextArgument(&arguments)) {
        const std::string& flag = arguments.flag;
        if (isHelpFlag(flag) || isVersionFlag(flag)) {
            if (arguments.hasJoined) {
                return fail("takes no value", flag.c_str());
            }
            if (isHelpFlag(flag)) {
                std::fputs(captureUsage, stdout);
            } else {
                printVersion("verlet-capture");
            }
            return closeStandardOutput("verlet-capture") ? 0 : 1;
        }
        std::string text;
        if (!takeValue(&arguments, &text)) {
            return fail("unknown flag or missing value", flag.c_str());
        }
        const char* value = text.c_str();
        if (flag == "--dir") {
            options->dir = value;
        } else if (flag == "--frames") {
            if (!readCount(value, 0, 100000000, &options->frames)) {
                return fail("--frames takes a count of frames", value);
            }
        } else if (flag == "--keys") {
            if (!readKeys(value, &options->keys)) {
                return fail("--keys takes F:KEY[,F:KEY...] with F from 1 and KEY one of "
                            "space, enter, backspace, escape",
                            value);
            }
        } else if (flag == "--png-every") {
            if (!readCount(value, 1, 100000000, &options->pngEvery)) {
                return fail("--png-every takes a count of frames from 1", value);
            }
        } else if (flag == "--out") {
            options->outDir = value;
        } else if (flag == "--sheet") {
            options->sheetFile = value;
        } else if (flag == "--audio") {
            options->audioFile = value;
        } else if (flag == "--trace") {
            options->traceFile = value;
        } else {
            return fail("unknown flag", flag.c_str());
        }
    }
    return checkSheet(*options);
}
