#include "tools/capture/capture_options.h"

#include "platform/window.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* captureUsage =
    "usage: verlet-capture [--dir DIR] [--frames N] [--keys F:KEY[,F:KEY...]] [--png-every K]\n"
    "                      [--out DIR] [--sheet FILE] [--audio FILE.wav] [--trace FILE.csv]\n"
    "Runs the demo headless and deterministically: offscreen video, a loopback sound mix,\n"
    "and a clock that advances 1000/60 ms per frame.\n"
    "  --dir DIR         work in DIR, where gamesettings.xml is read (default .)\n"
    "  --frames N        frames to run before Escape is sent (default 120)\n"
    "  --keys LIST       keys sent just before frame F; KEY is space, enter, backspace or escape\n"
    "  --png-every K     write the back buffer every K frames as OUT/frame-NNNNN.png\n"
    "  --out DIR         where frame pictures go (default out)\n"
    "  --sheet FILE      one PNG contact sheet of the written frames\n"
    "  --audio FILE.wav  the sound mix, 16-bit stereo PCM\n"
    "  --trace FILE.csv  the body list after every frame (step = frame number)\n";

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

} // namespace

std::optional<int> parseCaptureOptions(int argc, char** argv, CaptureOptions* options) {
    for (int i = 1; i < argc; ++i) {
        const char* flag = argv[i];
        if (std::strcmp(flag, "--help") == 0) {
            std::fputs(captureUsage, stdout);
            return 0;
        }
        if (i + 1 >= argc) {
            return fail("unknown flag or missing value", flag);
        }
        const char* value = argv[++i];
        if (std::strcmp(flag, "--dir") == 0) {
            options->dir = value;
        } else if (std::strcmp(flag, "--frames") == 0) {
            if (!readCount(value, 0, 100000000, &options->frames)) {
                return fail("--frames takes a count of frames", value);
            }
        } else if (std::strcmp(flag, "--keys") == 0) {
            if (!readKeys(value, &options->keys)) {
                return fail("--keys takes F:KEY[,F:KEY...] with F from 1 and KEY one of "
                            "space, enter, backspace, escape",
                            value);
            }
        } else if (std::strcmp(flag, "--png-every") == 0) {
            if (!readCount(value, 1, 100000000, &options->pngEvery)) {
                return fail("--png-every takes a count of frames from 1", value);
            }
        } else if (std::strcmp(flag, "--out") == 0) {
            options->outDir = value;
        } else if (std::strcmp(flag, "--sheet") == 0) {
            options->sheetFile = value;
        } else if (std::strcmp(flag, "--audio") == 0) {
            options->audioFile = value;
        } else if (std::strcmp(flag, "--trace") == 0) {
            options->traceFile = value;
        } else {
            return fail("unknown flag", flag);
        }
    }
    return std::nullopt;
}
