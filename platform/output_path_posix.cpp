#include "platform/output_path.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string unnamedPrefix = "/proc/self/fd/";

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

namespace {

// A file with no name yet, in the folder of path, known by the name of a
// descriptor kept for it: killed before it is linked into place, the
// program leaves nothing behind. Null where the file system cannot make one.
std::FILE* createUnnamedBeside(const std::string& path, std::string* name) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        return nullptr;
    }
    const int kept = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    std::FILE* stream = kept >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!stream) {
        close(fd);
        if (kept >= 0) {
            close(kept);
        }
        return nullptr;
    }
    *name = unnamedPrefix + std::to_string(kept);
    return stream;
}

int keptDescriptor(const std::string& name) {
    return name.rfind(unnamedPrefix, 0) == 0 ? std::atoi(name.c_str() + unnamedPrefix.size()) : -1;
}

// Linked into place: straight to path when nothing is there, else under a
// name of its own beside it, then renamed over what was there.
int linkIntoPlace(const std::string& unnamed, int kept, const std::string& path) {
    if (linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        close(kept);
        return 0;
    }
    if (errno != EEXIST) {
        return errno;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string beside =
            path + ".partial-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        if (linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, beside.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST) {
                continue;
            }
            return errno;
        }
        if (std::rename(beside.c_str(), path.c_str()) != 0) {
            const int error = errno;
            unlink(beside.c_str());
            return error;
        }
        close(kept);
        return 0;
    }
    return EEXIST;
}

} // namespace

std::FILE* createTemporaryBeside(const std::string& path, std::string* name) {
    if (std::FILE* unnamed = createUnnamedBeside(path, name)) {
        return unnamed;
    }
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
    if (const int kept = keptDescriptor(temporary); kept >= 0) {
        return linkIntoPlace(temporary, kept, path);
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
}

// A file without a name goes when its last descriptor closes.
void removeFile(const std::string& name) {
    if (const int kept = keptDescriptor(name); kept >= 0) {
        close(kept);
        return;
    }
    unlink(name.c_str());
}
