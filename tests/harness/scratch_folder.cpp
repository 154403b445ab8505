/*
 * Makes a uniquely named folder by drawing random names until one can be created.
 */
#include "tests/harness/scratch_folder.h"

#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

std::string makeScratchFolder(const char* prefix) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path folder = base / (prefix + std::to_string(random()));
        std::error_code error;
        // False covers both a name already taken and a failure, so an existing folder is never
        // returned; either way another name is tried.
        if (std::filesystem::create_directory(folder, error)) {
            return folder.string();
        }
    }
    throw std::runtime_error("cannot make a scratch folder");
}
