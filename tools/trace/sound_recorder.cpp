/*
 * Implements playSound as an append to one global list, which nothing here empties.
 */
#include "tools/trace/sound_recorder.h"

#include "physics/hit_sound.h"

std::vector<int> soundRequests;

void playSound(int row) {
    soundRequests.push_back(row);
}
