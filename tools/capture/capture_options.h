// Command line of verlet-capture.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct ScriptedKey {
    int frame;        // sent just before this frame runs (frames count from 1)
    unsigned keyCode; // virtual-key code
};

struct CaptureOptions {
    std::string dir = ".";
    int frames = 120;
    std::vector<ScriptedKey> keys; // in the order given
    int pngEvery = 0;              // 0: no frame pictures
    std::string outDir = "out";
    std::string sheetFile;
    std::string audioFile;
    std::string traceFile;
    std::string replayFile; // the frames and keys come from this recording
    std::string videoFile;
    bool framesGiven = false;
};

extern const char* captureUsage;

// The usage, with the video formats this build can write.
std::string captureUsageText();

// Fills options from argv. Returns nothing to go on, or the exit code to end
// with: 0 after the usage or the version, 2 after a bad argument (its message
// on stderr).
std::optional<int> parseCaptureOptions(int argc, char** argv, CaptureOptions* options);
// Once the frames are known (a replay's come from its recording): a contact
// sheet needs from 1 to maxSheetFrames pictures, a video one frame at least.
// Nothing, or exit code 2.
std::optional<int> checkCaptureSheet(const CaptureOptions& options);
