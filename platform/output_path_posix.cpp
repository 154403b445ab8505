#include "platform/output_path.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As open(2) would create it: readable by all, less what the umask takes.
void giveUsualMode(int fd) {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
}

} // namespace

bool writtenInPlace(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

std::FILE* openInPlace(const std::string& path) {
    return std::fopen(path.c_str(), "wb");
}

std::FILE* createTemporaryBeside(const std::string& path, std::string* name) {
    std::string pattern = path + ".partial-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        return nullptr;
    }
    giveUsualMode(fd);
    std::FILE* stream = fdopen(fd, "wb");
    if (!stream) {
        const int error = errno;
        close(fd);
        unlink(pattern.c_str());
        errno = error;
        return nullptr;
    }
    *name = pattern;
    return stream;
}

int replaceWith(const std::string& temporary, const std::string& path) {
    return std::rename(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
}

void removeFile(const std::string& name) {
    unlink(name.c_str());
}
