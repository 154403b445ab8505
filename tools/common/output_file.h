// The files a tool writes, written so that a failure is never silent and never
// leaves a file behind that looks complete: a regular file is written under a
// temporary name beside it and renamed into place only once every byte is
// written and the file closed without error; a name that already stands for
// something else (/dev/stdout, /dev/full, a pipe) is written as it is.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

struct OutputFile {
    std::string path;    // the name the file gets
    std::string written; // the name being written: a temporary one, or path
    std::FILE* stream = nullptr;
    int error = 0; // the first failed write's, once noted
};

// Returns 0, or the errno of the failure.
int openOutputFile(const std::string& path, OutputFile* file);
// To be called after writes to the stream: keeps the reason of the first
// failure, which later calls would no longer tell. True while none failed.
bool noteWriteError(OutputFile* file);
// Flushes, closes and renames into place; on any failure, during the writes
// too, the temporary file is removed. Returns 0, or the errno of the first
// failure.
int finishOutputFile(OutputFile* file);
// Abandons the file: closed, and removed if it was a temporary one.
void discardOutputFile(OutputFile* file);

// The whole file at once. Returns 0, or the errno of the failure.
int writeWholeFile(const std::string& path, const void* bytes, std::size_t size);

// "tool: cannot write NAME: reason" on standard error, one line.
void reportWriteFailure(const char* tool, const std::string& name, int error);

// The same for standard output, for the tools that write to it.
bool noteStandardOutputError();
// The last step of a tool that writes to standard output: flushes and closes
// it, so that a write that failed (a full disk, /dev/full, a closed standard
// output) is reported as such. Returns false after reporting it.
bool closeStandardOutput(const char* tool);
