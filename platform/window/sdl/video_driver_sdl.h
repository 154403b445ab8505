// Which of SDL's video drivers may be tried, decided before SDL's video
// starts. Part of the SDL window backend.
#pragma once

#include <string>

// Leaves SDL's choice alone, or narrows it (through SDL's driver hint) to the
// drivers that can work here. False when none is left: there is no display.
bool chooseVideoDrivers();

// Why chooseVideoDrivers left Wayland out, in words for the user; empty when
// it did not.
const char* waylandLeftOutReason();
// The drivers SDL tries now, comma-separated: those of SDL's hint, or all it
// has in its own order.
std::string videoDriversToTry();
