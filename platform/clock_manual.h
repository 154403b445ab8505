// The manual clock backend (clock_manual.cpp): time moves only when told.
#pragma once

#include <cstdint>

void setManualClock(std::uint32_t ms);
