// Private to the backends of regular_file.h: where the reason of the last
// failure is kept, for regularFileProblem to answer.
#pragma once

#include <string>

std::string& fileProblem();
