/*
 * Each playSound call appends to one global list, repeats included.
 */
#include "tests/core/recorded_sounds.h"

#include "physics/hit_sound.h"

std::vector<int> recordedSounds;

void playSound(int row) {
    recordedSounds.push_back(row);
}
