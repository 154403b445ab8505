// What every backend of regular_file.h shares: reading a whole file through
// the backend's openRegularFile, and the reason of the last failure.
#include "platform/regular_file.h"
#include "platform/regular_file_problem.h"

#include <cerrno>
#include <cstring>
#include <string>

std::string& fileProblem() {
    static std::string problem;
    return problem;
}

bool readRegularFile(const char* path, std::uint64_t maxBytes, std::vector<unsigned char>* bytes) {
    bytes->clear();
    std::FILE* file = openRegularFile(path, maxBytes);
    if (!file) {
        return false;
    }
    // At most one byte past the bound is read, whatever the file does
    // meanwhile: that byte is enough to tell it grew past it.
    unsigned char chunk[65536];
    std::size_t got = 0;
    do {
        const std::uint64_t left = maxBytes + 1 - bytes->size();
        const std::size_t want =
            left < sizeof chunk ? static_cast<std::size_t>(left) : sizeof chunk;
        got = std::fread(chunk, 1, want, file);
        bytes->insert(bytes->end(), chunk, chunk + got);
    } while (got > 0 && bytes->size() <= maxBytes);
    const int error = errno;
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError) {
        fileProblem() = std::string("cannot be read: ") + std::strerror(error);
    } else if (bytes->size() > maxBytes) {
        fileProblem() = "larger than " + std::to_string(maxBytes) + " bytes";
    }
    if (readError || bytes->size() > maxBytes) {
        bytes->clear();
        errno = 0;
        return false;
    }
    return true;
}

const char* regularFileProblem() {
    return fileProblem().c_str();
}
