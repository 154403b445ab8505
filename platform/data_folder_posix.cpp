#include "platform/data_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

// The data folder relative to the folder of the executable, as installed
// (for example ../share/verlet-demo); set by the build.
#ifndef VERLET_DATA_FROM_BINARY
#define VERLET_DATA_FROM_BINARY "../share/verlet-demo"
#endif

namespace {

bool exists(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

std::string executableFolder() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return "";
    }
    const std::string executable(path, std::size_t(length));
    return executable.substr(0, executable.rfind('/') + 1);
}

} // namespace

bool enterInstalledDataFolder(const char* fileName) {
    if (exists(fileName)) {
        return false; // the working directory's own file wins
    }
    const std::string folder = executableFolder();
    if (folder.empty()) {
        return false;
    }
    const std::string data = folder + VERLET_DATA_FROM_BINARY;
    return exists(data + "/" + fileName) && chdir(data.c_str()) == 0;
}
