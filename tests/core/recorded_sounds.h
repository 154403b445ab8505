// The tests' playSound: it remembers the rows asked for.
#pragma once

#include <vector>

extern std::vector<int> recordedSounds;
