// The millisecond clock: a 32-bit count that wraps around.
// Backends: clock_sdl.cpp (the program), clock_web.cpp (in a browser),
// clock_manual.cpp (capture and tests).
//
// What a backend defines: clockMilliseconds. The count only grows (modulo
// 2^32); its starting value means nothing, since the program only subtracts.
#pragma once

#include <cstdint>

std::uint32_t clockMilliseconds();
