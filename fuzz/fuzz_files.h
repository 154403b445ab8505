// The readers under test open files by name, so each input is written to a
// file of the fuzzing process's own first.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes data to a file called name in a folder of this process and returns
// its path; the same path is reused for every input.
const char* writeFuzzFile(const char* name, const std::uint8_t* data, std::size_t size);
