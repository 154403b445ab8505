#include "tests/core/recorded_sounds.h"

#include "physics/sound_request.h"

std::vector<int> recordedSounds;

void playSound(int row) {
    recordedSounds.push_back(row);
}
