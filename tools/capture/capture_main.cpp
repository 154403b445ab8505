// verlet-capture: the real program — start-up, loop, frames, renderer and sound
// bank — run headless and deterministically. The capture drives it only from
// the outside, through the platform layer: it posts the activation and the
// scripted keys when the message queue runs dry, and it takes the picture, the
// sound and the trace of every frame when the frame is presented.

#include "app/session.h"
#include "app/shell.h"
#include "base/shell_values.h"
#include "physics/world.h"
#include "platform/clock_manual.h"
#include "platform/graphics/graphics_hooks.h"
#include "platform/sound_loopback.h"
#include "platform/standard_streams.h"
#include "platform/stop_signals.h"
#include "platform/window/sdl/window_sdl.h"
#include "platform/window/window_hooks.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/capture_outputs.h"
#include "tools/capture/video_file.h"
#include "tools/common/body_csv.h"
#include "tools/common/media_files.h"
#include "tools/common/output_file.h"
#include "tools/common/progress.h"

#include <algorithm>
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
constexpr int mixSamplesPerFrame = mixRate / framesPerSecond;          // per channel
constexpr std::uint64_t mixBytesPerFrame = mixSamplesPerFrame * 2 * 2; // 16-bit stereo

std::uint64_t mixBytesFor(int frames) {
    return static_cast<std::uint64_t>(frames) * mixBytesPerFrame;
}

struct Capture {
    CaptureOptions options;
    bool activated = false;
    int framesPresented = 0;
    int keysSentFor = 0; // the frame whose keys were last posted
    bool escapeSent = false;
    bool writeFailed = false; // a file could not be written: the run ends early, with 1
    OutputFile trace;
    WavStream mix;                      // opened with the first frame, like the trace
    VideoFile* video = nullptr;         // and so is the video, at the back buffer's size
    std::vector<unsigned char> picture; // the frame the video is given
    std::vector<SheetFrame> sheet;
    Progress progress;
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

void reportFailure(const std::string& path, int error) {
    endProgress(&capture.progress);
    reportWriteFailure("verlet-capture", path, error);
    capture.writeFailed = true;
}

// After a failed write the run goes on only to end: Escape is sent at once.
void endRunEarly() {
    capture.options.frames = capture.framesPresented;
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
    if (int error = writePng(capture.options.outDir + name, image)) {
        reportFailure(capture.options.outDir + name, error);
        endRunEarly();
        return;
    }
    if (!capture.options.sheetFile.empty()) {
        const int factor = sheetShrinkFactor(image.width, image.height);
        capture.sheet.push_back({capture.framesPresented, shrinkImage(image, factor)});
    }
}

// Opened with the first frame, once start-up is over: a fatal error there ends
// the process at once, which would leave the temporary file behind.
void keepTraceRows(int frame) {
    if (!capture.trace.stream) {
        if (int error = openOutputFile(capture.options.traceFile, &capture.trace)) {
            reportFailure(capture.options.traceFile, error);
            endRunEarly();
            return;
        }
        std::fprintf(capture.trace.stream, "%s\n", bodyCsvHeader);
    }
    writeBodyRows(capture.trace.stream, frame, world.bodyList);
    if (!noteWriteError(&capture.trace)) {
        endRunEarly(); // the reason is reported when the file is finished
    }
}

int openMix() {
    return openWavStream(capture.options.audioFile, 2, mixRate, mixBytesFor(capture.options.frames),
                         &capture.mix);
}

// Mixed and written a frame at a time, so that a long run holds one frame of it.
void keepFrameSound(const short* samples) {
    if (!capture.mix.file.stream) {
        if (int error = openMix()) {
            reportFailure(capture.options.audioFile, error);
            endRunEarly();
            return;
        }
    }
    if (!appendWavSamples(&capture.mix, samples, mixSamplesPerFrame * 2)) {
        endRunEarly(); // the reason is reported when the file is finished
    }
}

void reportVideoFailure() {
    endProgress(&capture.progress);
    std::fprintf(stderr, "verlet-capture: cannot write %s: %s\n", capture.options.videoFile.c_str(),
                 videoProblem());
    capture.writeFailed = true;
}

// Encoded a frame at a time, picture and sound together.
void keepVideoFrame(GraphicsDevice* device, const short* samples) {
    int width = 0, height = 0;
    backBufferSize(device, &width, &height);
    if (!capture.video) {
        capture.video = openVideoFile(capture.options.videoFile, width, height, mixRate);
        if (!capture.video) {
            reportVideoFailure();
            endRunEarly();
            return;
        }
        capture.picture.resize(static_cast<size_t>(width) * height * 4);
    }
    // The back buffer keeps its size in a capture; a picture that could not
    // be read goes in black rather than leave a frame out.
    if (capture.picture.size() != static_cast<size_t>(width) * height * 4 ||
        !readBackBuffer(device, capture.picture.data(), width, height)) {
        std::fill(capture.picture.begin(), capture.picture.end(), 0);
    }
    if (!appendVideoFrame(capture.video, capture.picture.data(), samples, mixSamplesPerFrame)) {
        reportVideoFailure();
        endRunEarly();
    }
}

void onPresent(GraphicsDevice* device) {
    ++capture.framesPresented;
    const int frame = capture.framesPresented;
    if (capture.options.pngEvery > 0 && frame % capture.options.pngEvery == 0 &&
        !capture.writeFailed) {
        keepFramePicture(device);
    }
    const bool video = !capture.options.videoFile.empty();
    if ((!capture.options.audioFile.empty() || video) && !capture.writeFailed) {
        short samples[mixSamplesPerFrame * 2];
        renderLoopbackSound(samples, mixSamplesPerFrame);
        if (!capture.options.audioFile.empty()) {
            keepFrameSound(samples);
        }
        if (video && !capture.writeFailed) {
            keepVideoFrame(device, samples);
        }
    }
    if (!capture.options.traceFile.empty() && !capture.writeFailed) {
        keepTraceRows(frame);
    }
    showProgress(&capture.progress, frame);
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

// The folder for frame pictures: made when missing, with every folder above
// it, and a folder at all.
int makeFrameFolder(const std::string& folder) {
    struct stat status;
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        const std::string above = folder.substr(0, slash);
        if (mkdir(above.c_str(), 0777) != 0 && errno != EEXIST) {
            return errno;
        }
    }
    if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        return errno;
    }
    if (stat(folder.c_str(), &status) != 0) {
        return errno;
    }
    return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

bool prepareOutputs(CaptureOptions* options) {
    options->outDir = absolute(options->outDir);
    options->sheetFile = absolute(options->sheetFile);
    options->audioFile = absolute(options->audioFile);
    options->traceFile = absolute(options->traceFile);
    options->videoFile = absolute(options->videoFile);
    if (!options->audioFile.empty() && mixBytesFor(options->frames) > maxWavDataBytes) {
        std::fprintf(stderr,
                     "verlet-capture: cannot write %s: %d frames of sound would pass the 4 GiB "
                     "a WAV file can hold (at most %llu frames)\n",
                     options->audioFile.c_str(), options->frames,
                     static_cast<unsigned long long>(maxWavDataBytes / mixBytesPerFrame));
        return false;
    }
    if (options->pngEvery > 0) {
        if (int error = makeFrameFolder(options->outDir)) {
            reportFailure(options->outDir, error);
            return false;
        }
    }
    // Only tried here, so that a trace or video that cannot be written stops
    // the run before it starts; they are opened with the first frame.
    for (const std::string* file : {&options->traceFile, &options->videoFile}) {
        if (!file->empty()) {
            OutputFile trial;
            if (int error = openOutputFile(*file, &trial)) {
                reportFailure(*file, error);
                return false;
            }
            discardOutputFile(&trial);
        }
    }
    return true;
}

// Every output is written, or reported on its own line. After a failed write
// the run was cut short, and nothing more is written.
void discardOutputs() {
    discardOutputFile(&capture.trace);
    discardOutputFile(&capture.mix.file);
    if (capture.video) {
        discardVideoFile(capture.video);
        capture.video = nullptr;
    }
}

// A run of no frames still writes valid files: a trace of its header alone
// and a mix of no samples.
void openUnusedOutputs() {
    if (!capture.options.traceFile.empty() && !capture.trace.stream) {
        if (int error = openOutputFile(capture.options.traceFile, &capture.trace)) {
            reportFailure(capture.options.traceFile, error);
            return;
        }
        std::fprintf(capture.trace.stream, "%s\n", bodyCsvHeader);
        noteWriteError(&capture.trace);
    }
    if (!capture.options.audioFile.empty() && !capture.mix.file.stream && !capture.writeFailed) {
        if (int error = openMix()) {
            reportFailure(capture.options.audioFile, error);
        }
    }
}

void finishOutputs() {
    if (!capture.writeFailed) {
        openUnusedOutputs();
    }
    if (capture.writeFailed) {
        discardOutputs();
        return;
    }
    if (capture.trace.stream) {
        if (int error = finishOutputFile(&capture.trace)) {
            reportFailure(capture.options.traceFile, error);
        }
    }
    if (!capture.options.sheetFile.empty()) {
        if (int error = writePng(capture.options.sheetFile, makeContactSheet(capture.sheet))) {
            reportFailure(capture.options.sheetFile, error);
        }
    }
    if (capture.mix.file.stream) {
        if (int error = finishWavStream(&capture.mix)) {
            reportFailure(capture.options.audioFile, error);
        }
    }
    if (capture.video) {
        VideoFile* video = capture.video;
        capture.video = nullptr;
        if (!finishVideoFile(video)) {
            reportVideoFailure();
        }
    }
}

// Stopped from outside: nothing is left that looks finished, and the exit
// code says which signal it was, as a shell reports one.
int endInterrupted(int signalNumber) {
    discardOutputs();
    std::fprintf(stderr,
                 "verlet-capture: interrupted by %s after %d of %d frames; the sheet, the mix, "
                 "the trace and the video were not written\n",
                 stopSignalName(signalNumber), capture.framesPresented, capture.options.frames);
    return 128 + signalNumber;
}

// A replay's frames come from its recording, and its keys are played by the
// program itself with the elapsedMs they saw. A recording that cannot be read
// whole is refused before anything runs.
bool prepareReplay(CaptureOptions* options) {
    if (options->replayFile.empty()) {
        return true;
    }
    Recording recording;
    const std::string name = "verlet-capture: " + options->replayFile;
    const std::string problem = readRecordingFile(options->replayFile.c_str(), &recording);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), problem.c_str());
        return false;
    }
    options->frames = recording.frames;
    replaySession(recording, name);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    openClosedStandardStreams();
    watchStopSignals("verlet-capture");
    if (auto exitCode = parseCaptureOptions(argc, argv, &capture.options)) {
        return *exitCode;
    }
    if (!prepareReplay(&capture.options)) {
        return 1;
    }
    if (auto exitCode = checkCaptureSheet(capture.options)) {
        return *exitCode;
    }
    if (!prepareOutputs(&capture.options)) {
        return 1;
    }
    if (chdir(capture.options.dir.c_str()) != 0) {
        std::fprintf(stderr, "verlet-capture: cannot work in %s: %s\n", capture.options.dir.c_str(),
                     std::strerror(errno));
        return 1;
    }
    useOffscreenVideo();
    useLoopbackSound(mixRate);
    setPresentPacing(false);
    setManualClock(0);
    setIdleHook(onIdle);
    setPresentHook(onPresent);

    capture.progress = startProgress(capture.options.frames);
    int exitCode = runProgram(1);
    endProgress(&capture.progress);
    if (int signalNumber = stopSignalReceived()) {
        return endInterrupted(signalNumber);
    }
    if (!sessionRefusal().empty()) {
        discardOutputs(); // the window size was not the recording's: nothing was run
        return 1;
    }
    finishOutputs();
    return exitCode != 0 ? exitCode : capture.writeFailed ? 1 : 0;
}
