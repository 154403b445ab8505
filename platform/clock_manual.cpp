#include "platform/clock.h"
#include "platform/clock_control.h"

namespace {
std::uint32_t manualTime = 0;
}

std::uint32_t clockMilliseconds() {
    return manualTime;
}

void setManualClock(std::uint32_t ms) {
    manualTime = ms;
}
