#include "tools/common/output_file.h"

#include "platform/standard_streams.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A name that stands for a device, a pipe or a directory is not replaced by
// a file of ours.
bool writtenInPlace(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

// As open(2) would create it: readable by all, less what the umask takes.
void giveUsualMode(int fd) {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
}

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
    if (writtenInPlace(path)) {
        file->written = path;
        file->stream = std::fopen(path.c_str(), "wb");
        return file->stream ? 0 : errorOr(errno, EIO);
    }
    std::string name = path + ".partial-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        return errorOr(errno, EIO);
    }
    giveUsualMode(fd);
    file->written = name;
    file->stream = fdopen(fd, "wb");
    if (!file->stream) {
        const int error = errorOr(errno, EIO);
        close(fd);
        unlink(name.c_str());
        return error;
    }
    return 0;
}

bool noteWriteError(OutputFile* file) {
    return noteStreamError(file->stream, &file->error);
}

int finishOutputFile(OutputFile* file) {
    int error = closeStream(file->stream, file->error);
    file->stream = nullptr;
    const bool temporary = file->written != file->path;
    if (error == 0 && temporary && std::rename(file->written.c_str(), file->path.c_str()) != 0) {
        error = errorOr(errno, EIO);
    }
    if (error != 0 && temporary) {
        unlink(file->written.c_str());
    }
    return error;
}

void discardOutputFile(OutputFile* file) {
    if (file->stream) {
        std::fclose(file->stream);
        file->stream = nullptr;
    }
    if (file->written != file->path) {
        unlink(file->written.c_str());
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
