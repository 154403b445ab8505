// Which of SDL's video drivers may be tried, decided before SDL's video
// starts. Part of the SDL window backend.
#pragma once

// Leaves SDL's choice alone, or narrows it (through SDL's driver hint) to the
// drivers that can work here. False when none is left: there is no display.
bool chooseVideoDrivers();
