// The trace tool's playSound: it only remembers the rows asked for.
#pragma once

#include <vector>

extern std::vector<int> soundRequests; // in the order made, until cleared
