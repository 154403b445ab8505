// Process-wide values of the shell that the other subsystems read.
#pragma once

#include <cstdint>

constexpr int windowTitleSize = 256;

extern char windowTitle[windowTitleSize]; // from <game name>
extern int windowWidth;                   // client size from <renderer>
extern int windowHeight;
extern std::int32_t elapsedMs; // milliseconds since start-up, refreshed each frame
