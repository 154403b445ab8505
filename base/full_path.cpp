#include "base/full_path.h"

#include <filesystem>
#include <system_error>

std::string fullPath(const char* path) {
    if (!path || !*path) {
        return "(no file name)";
    }
    // Paths are UTF-8 text everywhere, also where the system's own narrow
    // strings are in another code page.
    std::error_code error;
    const std::filesystem::path absolute =
        std::filesystem::absolute(std::filesystem::u8path(path), error);
    return error ? std::string(path) : absolute.lexically_normal().u8string();
}

std::string pathProblem(const char* path, const std::string& reason) {
    return fullPath(path) + ": " + reason;
}
