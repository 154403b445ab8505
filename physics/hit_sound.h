// The one call the simulation makes outward: a body hit an edge hard, so ask
// for the sound of its row. The program links the sound bank's definition; the
// trace tool links a recorder.
#pragma once

void playSound(int row);
