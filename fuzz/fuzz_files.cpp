/*
 * Makes a private temporary folder on the first call, overwrites the named file in it on later
 * calls, and removes everything at normal exit. Any failure to write aborts the run.
 */
#include "fuzz/fuzz_files.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <unistd.h>

namespace {

std::string directory;
std::set<std::string> written;

void removeFiles() {
    for (const std::string& path : written) {
        std::remove(path.c_str());
    }
    // rmdir takes only an empty folder, so the files go first.
    rmdir(directory.c_str());
}

// /dev/shm keeps the many small writes off the disk when it exists.
void makeDirectory() {
    std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    pattern += "/verlet-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    directory = pattern;
    std::atexit(removeFiles);
}

} // namespace

const char* writeFuzzFile(const char* name, const std::uint8_t* data, std::size_t size) {
    if (directory.empty()) {
        makeDirectory();
    }
    // The returned pointer aims into this string and holds until the next call.
    static std::string path;
    path = directory + "/" + name;
    written.insert(path);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::abort();
    }
    return path.c_str();
}
