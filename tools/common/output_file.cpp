#include "tools/common/output_file.h"

#include "platform/output_path.h"
#include "platform/standard_streams.h"

#include <cerrno>
#include <cstring>

namespace {

int errorOr(int error, int fallback) {
    return error != 0 ? error : fallback;
}

// Whether stream is still error-free; the first failure's errno goes to error.
bool noteStreamError(std::FILE* stream, int* error) {
    if (*error == 0 && std::ferror(stream)) {
        *error = errorOr(errno, EIO);
    }
    return *error == 0;
}

// Flushes and closes; the first failure's errno, earlier ones first.
int closeStream(std::FILE* stream, int error) {
    noteStreamError(stream, &error);
    errno = 0;
    if (std::fflush(stream) != 0 && error == 0) {
        error = errorOr(errno, EIO);
    }
    noteStreamError(stream, &error);
    errno = 0;
    if (std::fclose(stream) != 0 && error == 0) {
        error = errorOr(errno, EIO);
    }
    return error;
}

int standardOutputError = 0;

} // namespace

int openOutputFile(const std::string& path, OutputFile* file) {
    file->path = path;
    // A name that stands for a device, a pipe or a directory is not replaced
    // by a file of ours.
    if (writtenInPlace(path)) {
        file->written = path;
        file->stream = openInPlace(path);
        return file->stream ? 0 : errorOr(errno, EIO);
    }
    file->stream = createTemporaryBeside(path, &file->written);
    return file->stream ? 0 : errorOr(errno, EIO);
}

bool noteWriteError(OutputFile* file) {
    return noteStreamError(file->stream, &file->error);
}

int finishOutputFile(OutputFile* file) {
    int error = closeStream(file->stream, file->error);
    file->stream = nullptr;
    const bool temporary = file->written != file->path;
    if (error == 0 && temporary) {
        error = replaceWith(file->written, file->path);
    }
    if (error != 0 && temporary) {
        removeFile(file->written);
    }
    return error;
}

void discardOutputFile(OutputFile* file) {
    if (file->stream) {
        std::fclose(file->stream);
        file->stream = nullptr;
    }
    if (file->written != file->path) {
        removeFile(file->written);
    }
}

int writeWholeFile(const std::string& path, const void* bytes, std::size_t size) {
    OutputFile file;
    if (int error = openOutputFile(path, &file)) {
        return error;
    }
    errno = 0;
    if (std::fwrite(bytes, 1, size, file.stream) != size) {
        const int error = errorOr(errno, EIO);
        discardOutputFile(&file);
        return error;
    }
    return finishOutputFile(&file);
}

void reportWriteFailure(const char* tool, const std::string& name, int error) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", tool, name.c_str(), std::strerror(error));
}

// A standard output that was closed at start-up writes into the null device,
// which would look like success.
void noteClosedStandardOutput() {
    if (standardOutputError == 0 && standardStreamWasClosed(1)) {
        standardOutputError = EBADF;
    }
}

bool noteStandardOutputError() {
    noteClosedStandardOutput();
    return noteStreamError(stdout, &standardOutputError);
}

bool closeStandardOutput(const char* tool) {
    noteClosedStandardOutput();
    const int error = closeStream(stdout, standardOutputError);
    if (error != 0) {
        reportWriteFailure(tool, "standard output", error);
        return false;
    }
    return true;
}
