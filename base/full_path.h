// Paths as a message shows them: absolute, so that the user knows which file
// was read whatever the working directory was.
#pragma once

#include <string>

// The path made absolute against the working directory (as it is now).
std::string fullPath(const char* path);

// "PATH: the reason", with PATH made absolute; for the line that follows an
// error's text on stderr.
std::string pathProblem(const char* path, const std::string& reason);
