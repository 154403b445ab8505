// verlet-capture: the real program — start-up, loop, frames, renderer and sound
// bank — run headless and deterministically. The capture drives it only from
// the outside, through the platform layer: it posts the activation and the
// scripted keys when the message queue runs dry, and it takes the picture, the
// sound and the trace of every frame when the frame is presented.

#include "app/shell.h"
#include "base/shell_values.h"
#include "physics/world.h"
#include "platform/clock_manual.h"
#include "platform/graphics_hooks.h"
#include "platform/sound_loopback.h"
#include "platform/window_hooks.h"
#include "platform/window_sdl.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/capture_outputs.h"
#include "tools/common/body_csv.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int mixRate = 44100;
constexpr int framesPerSecond = 60;

struct Capture {
    CaptureOptions options;
    bool activated = false;
    int framesPresented = 0;
    int keysSentFor = 0; // the frame whose keys were last posted
    bool escapeSent = false;
    std::FILE* trace = nullptr;
    std::vector<short> mix;
    std::vector<SheetFrame> sheet;
};

Capture capture;

void postKey(unsigned code) {
    postMessage(mainWindow, messageKeyDown, code, 0);
}

// The queue is empty: the loop is about to run frame framesPresented + 1,
// unless we give it something to dispatch first.
void onIdle() {
    if (!mainWindow) {
        return;
    }
    if (!capture.activated) {
        capture.activated = true;
        postMessage(mainWindow, messageActivateApp, 1, 0);
        return;
    }
    const int upcoming = capture.framesPresented + 1;
    if (upcoming > capture.options.frames) {
        if (!capture.escapeSent) {
            capture.escapeSent = true;
            postKey(keyEscape);
        }
        return;
    }
    if (capture.keysSentFor != upcoming) {
        capture.keysSentFor = upcoming;
        for (const ScriptedKey& key : capture.options.keys) {
            if (key.frame == upcoming) {
                postKey(key.keyCode);
            }
        }
    }
}

void keepFramePicture(GraphicsDevice* device) {
    RgbaImage image;
    backBufferSize(device, &image.width, &image.height);
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
    if (!readBackBuffer(device, image.pixels.data(), image.width, image.height)) {
        return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%05d.png", capture.framesPresented);
    writePng(capture.options.outDir + name, image);
    if (!capture.options.sheetFile.empty()) {
        capture.sheet.push_back({capture.framesPresented, shrinkImage(image, 4)});
    }
}

void onPresent(GraphicsDevice* device) {
    ++capture.framesPresented;
    const int frame = capture.framesPresented;
    if (capture.options.pngEvery > 0 && frame % capture.options.pngEvery == 0) {
        keepFramePicture(device);
    }
    if (!capture.options.audioFile.empty()) {
        const int samples = mixRate / framesPerSecond;
        size_t at = capture.mix.size();
        capture.mix.resize(at + samples * 2);
        renderLoopbackSound(&capture.mix[at], samples);
    }
    if (capture.trace) {
        writeBodyRows(capture.trace, frame, world.bodyList);
    }
    // The next frame sees a clock exactly 1000/60 ms later.
    setManualClock(
        static_cast<std::uint32_t>(static_cast<long long>(frame) * 1000 / framesPerSecond));
}

std::string absolute(const std::string& path) {
    if (path.empty() || path[0] == '/') {
        return path;
    }
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here)) {
        return path;
    }
    return std::string(here) + "/" + path;
}

bool prepareOutputs(CaptureOptions* options) {
    options->outDir = absolute(options->outDir);
    options->sheetFile = absolute(options->sheetFile);
    options->audioFile = absolute(options->audioFile);
    options->traceFile = absolute(options->traceFile);
    if (options->pngEvery > 0 && mkdir(options->outDir.c_str(), 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "verlet-capture: cannot make %s: %s\n", options->outDir.c_str(),
                     std::strerror(errno));
        return false;
    }
    if (!options->traceFile.empty()) {
        capture.trace = std::fopen(options->traceFile.c_str(), "w");
        if (!capture.trace) {
            std::fprintf(stderr, "verlet-capture: cannot write %s: %s\n",
                         options->traceFile.c_str(), std::strerror(errno));
            return false;
        }
        std::fprintf(capture.trace, "%s\n", bodyCsvHeader);
    }
    return true;
}

bool finishOutputs() {
    bool written = true;
    if (capture.trace) {
        written = std::fclose(capture.trace) == 0 && written;
    }
    if (!capture.options.sheetFile.empty()) {
        written = writePng(capture.options.sheetFile, makeContactSheet(capture.sheet)) && written;
    }
    if (!capture.options.audioFile.empty()) {
        written = writeStereoWav(capture.options.audioFile, capture.mix, mixRate) && written;
    }
    return written;
}

} // namespace

int main(int argc, char** argv) {
    if (auto exitCode = parseCaptureOptions(argc, argv, &capture.options)) {
        return *exitCode;
    }
    if (!prepareOutputs(&capture.options)) {
        return 2;
    }
    if (chdir(capture.options.dir.c_str()) != 0) {
        std::fprintf(stderr, "verlet-capture: cannot work in %s: %s\n", capture.options.dir.c_str(),
                     std::strerror(errno));
        return 2;
    }
    useOffscreenVideo();
    useLoopbackSound(mixRate);
    setPresentPacing(false);
    setManualClock(0);
    setIdleHook(onIdle);
    setPresentHook(onPresent);

    int exitCode = runProgram(1);
    if (!finishOutputs()) {
        std::fprintf(stderr, "verlet-capture: could not write every output file\n");
        return exitCode ? exitCode : 1;
    }
    return exitCode;
}
