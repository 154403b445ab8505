// The one call the simulation makes outward: ask for a sound row on a hard hit.
// The program links the sound bank's definition; the trace tool links a recorder.
#pragma once

void playSound(int row);
