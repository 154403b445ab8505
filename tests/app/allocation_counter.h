// Counts heap allocations made by the program's own code while counting is on.
// Allocations made inside a call of the graphics or sound service are the
// backend's (the recording backends log every call) and are left out.
#pragma once

#include <string>

void startCountingAllocations();
void stopCountingAllocations();
int countedAllocations();
// Where the first counted allocations came from, one call stack each.
std::string countedAllocationStacks();
