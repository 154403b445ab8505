// A new empty folder of the test's own in the system's temporary folder, on
// every system the tests are built for.
#pragma once

#include <string>

// Its path; throws std::runtime_error when none can be made.
std::string makeScratchFolder(const char* prefix);
