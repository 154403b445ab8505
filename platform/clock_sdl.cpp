#include "platform/clock.h"

#include <SDL2/SDL_timer.h>

// SDL counts milliseconds from its first use in 32 bits, so the count wraps
// after about 49.7 days, as the shell expects.
std::uint32_t clockMilliseconds() {
    return SDL_GetTicks();
}
