// Opening the files the program reads (settings, pictures, sounds) so that a
// name which is not a plain file cannot hang or flood it: opening a FIFO
// waits for a writer, a device such as /dev/zero never ends, and a directory
// reports sizes no reader can use.
//
// One backend, regular_file.cpp, over POSIX.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// Opens path for buffered reading when it is a regular file (links followed)
// of at most maxBytes; null for anything else and for a file that cannot be
// opened. Never blocks, whatever path names.
std::FILE* openRegularFile(const char* path, std::uint64_t maxBytes);

// Why the last openRegularFile or readRegularFile failed: the system's reason
// (errno is left as the failed call set it), or "not a regular file" or
// "larger than N bytes" (errno then 0).
const char* regularFileProblem();

// The whole of such a file; false when it is not one, cannot be read, or grew
// past maxBytes while being read.
bool readRegularFile(const char* path, std::uint64_t maxBytes, std::vector<unsigned char>* bytes);
