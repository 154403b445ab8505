#include "platform/regular_file.h"
#include "platform/regular_file_problem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool systemFailure() {
    const int error = errno;
    fileProblem() = std::strerror(error);
    errno = error;
    return false;
}

bool isRegularWithin(const struct stat& status, std::uint64_t maxBytes) {
    if (!S_ISREG(status.st_mode)) {
        fileProblem() = S_ISDIR(status.st_mode) ? "a directory, not a file" : "not a regular file";
    } else if (status.st_size < 0 || static_cast<std::uint64_t>(status.st_size) > maxBytes) {
        fileProblem() = "larger than " + std::to_string(maxBytes) + " bytes";
    } else {
        return true;
    }
    errno = 0;
    return false;
}

} // namespace

std::FILE* openRegularFile(const char* path, std::uint64_t maxBytes) {
    struct stat status;
    // Looked at before the open, so that no device is opened at all (opening
    // some does something), and again after it, on what was really opened.
    if (!path) {
        fileProblem() = "no file name";
        errno = 0;
        return nullptr;
    }
    if (stat(path, &status) != 0) {
        systemFailure();
        return nullptr;
    }
    if (!isRegularWithin(status, maxBytes)) {
        return nullptr;
    }
    // Non-blocking, in case a FIFO took the file's place in between.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        systemFailure();
        return nullptr;
    }
    const bool usable =
        fstat(fd, &status) == 0 ? isRegularWithin(status, maxBytes) : systemFailure();
    std::FILE* file = nullptr;
    if (usable &&
        (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || !(file = fdopen(fd, "rb")))) {
        systemFailure();
    }
    if (!file) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return file;
}
