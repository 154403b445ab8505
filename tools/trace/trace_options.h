// The command line of verlet-trace.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TraceKick {
    int step;               // applied just before this step runs
    std::int32_t elapsedMs; // the clock value the kick reads
};

struct TraceOptions {
    int scene = -1; // required
    int width = 1024;
    int height = 768;
    int steps = 0;
    bool sounds = false;
    bool help = false;
    bool version = false;
    std::vector<TraceKick> kicks; // in the order given
};

extern const char* traceUsage;

// Fills options from argv. Returns an empty string on success, or a one-line
// description of the first problem found. After -h, --help or --version the
// rest is not looked at.
std::string parseTraceOptions(int argc, char** argv, TraceOptions* options);
