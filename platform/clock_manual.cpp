/*
 * Answers with the last time set, 0 until then; nothing else advances it.
 */
#include "platform/clock_manual.h"
#include "platform/clock.h"

namespace {
std::uint32_t manualTime = 0;
}

std::uint32_t clockMilliseconds() {
    return manualTime;
}

void setManualClock(std::uint32_t ms) {
    manualTime = ms;
}
