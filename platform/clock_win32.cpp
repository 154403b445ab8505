// The millisecond clock on Windows: the multimedia timer's count.
#include "platform/clock.h"

#include <windows.h>

#include <mmsystem.h>

std::uint32_t clockMilliseconds() {
    return timeGetTime();
}
