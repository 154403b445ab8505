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
};

extern const char* captureUsage;

// Fills options from argv. Returns nothing to go on, or the exit code to end
// with: 0 after the usage or the version, 2 after a bad argument (its message
// on stderr).
std::optional<int> parseCaptureOptions(int argc, char** argv, CaptureOptions* options);
