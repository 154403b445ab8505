#include "platform/clock.h"

#include <emscripten.h>

// The page's high-resolution clock, in milliseconds since the page loaded,
// cut to 32 bits so that it wraps like the desktop's.
std::uint32_t clockMilliseconds() {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(emscripten_get_now()));
}
