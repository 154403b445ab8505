// The millisecond clock: a 32-bit count that wraps around.
// Backends: clock_sdl.cpp (the program), clock_manual.cpp (capture and tests).
#pragma once

#include <cstdint>

std::uint32_t clockMilliseconds();
