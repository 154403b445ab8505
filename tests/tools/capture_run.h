// Runs verlet-capture as a process and reads back what it wrote.
#pragma once

#include <string>
#include <vector>

struct CaptureResult {
    int exitCode = -1;
    std::string output; // its standard output
    std::string errors; // its standard error
    std::string dir;    // where its outputs are
};

// Runs the capture tool in a fresh folder with the given arguments (outputs
// named relative to that folder).
CaptureResult runCapture(const std::string& arguments, const std::string& settingsDir = ASSETS_DIR);

std::string readFile(const std::string& path);

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    const unsigned char* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};
Picture readPng(const std::string& path);

struct TracedBody {
    int step, entry, kind;
    float x, y;
};
std::vector<TracedBody> readTrace(const std::string& path, int step);

// A copy of the default assets in a fresh folder, for settings variations.
std::string copyOfAssets();

// Removes every folder the runs and copies made.
void removeCaptureDirs();
