#include "platform/regular_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string problem;

bool systemFailure() {
    const int error = errno;
    problem = std::strerror(error);
    errno = error;
    return false;
}

bool isRegularWithin(const struct stat& status, std::uint64_t maxBytes) {
    if (!S_ISREG(status.st_mode)) {
        problem = S_ISDIR(status.st_mode) ? "a directory, not a file" : "not a regular file";
    } else if (status.st_size < 0 || static_cast<std::uint64_t>(status.st_size) > maxBytes) {
        problem = "larger than " + std::to_string(maxBytes) + " bytes";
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
        problem = "no file name";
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

bool readRegularFile(const char* path, std::uint64_t maxBytes, std::vector<unsigned char>* bytes) {
    bytes->clear();
    std::FILE* file = openRegularFile(path, maxBytes);
    if (!file) {
        return false;
    }
    unsigned char chunk[65536];
    std::size_t got;
    while (bytes->size() <= maxBytes && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes->insert(bytes->end(), chunk, chunk + got);
    }
    const int error = errno;
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError) {
        problem = std::string("cannot be read: ") + std::strerror(error);
    } else if (bytes->size() > maxBytes) {
        problem = "larger than " + std::to_string(maxBytes) + " bytes";
    }
    if (readError || bytes->size() > maxBytes) {
        bytes->clear();
        errno = 0;
        return false;
    }
    return true;
}

const char* regularFileProblem() {
    return problem.c_str();
}
