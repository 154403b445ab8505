#include "tools/trace/sound_recorder.h"

#include "physics/sound_request.h"

std::vector<int> soundRequests;

void playSound(int row) {
    soundRequests.push_back(row);
}
