#include "base/full_path.h"

#include <filesystem>
#include <system_error>

std::string fullPath(const char* path) {
    if (!path || !*path) {
        return "(no file name)";
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? std::string(path) : absolute.lexically_normal().string();
}

std::string pathProblem(const char* path, const std::string& reason) {
    return fullPath(path) + ": " + reason;
}
