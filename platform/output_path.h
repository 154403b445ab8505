// Where the tools write their files: a file is written under a temporary
// name beside its place and put into that place once whole, so that nobody
// sees a half-written one; a name that stands for something else than a
// regular file (a device, a pipe) is written as it is. Names are UTF-8.
// Backends: output_path_posix.cpp, output_path_win32.cpp.
#pragma once

#include <cstdio>
#include <string>

// Whether path names something that is written in place, not replaced.
bool writtenInPlace(const std::string& path);
// The stream for writing path itself ("wb"); null with errno set.
std::FILE* openInPlace(const std::string& path);
// A new file beside path, open for writing, with its name in *name (given
// the mode a new file usually gets); null with errno set. Where the system
// can, the file has no name in the folder until replaceWith gives it one, so
// that a process killed meanwhile leaves nothing behind; *name then is one
// only this process can use.
std::FILE* createTemporaryBeside(const std::string& path, std::string* name);
// Puts the closed file temporary in path's place, replacing what was there.
// Returns 0, or the errno of the failure.
int replaceWith(const std::string& temporary, const std::string& path);
void removeFile(const std::string& name);
