/*
 * Runs the capture tool through the shell and turns the files it writes into values the tests can
 * compare. Each run or copy of the assets asks freshDir for a folder, which is recorded in
 * madeDirs. runCapture reads the two output streams back from there, while readPng and readTrace
 * take paths the caller builds from the result's dir. The folders stay until removeCaptureDirs is
 * called, so such reads must come before it.
 */
#include "capture_run.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::vector<std::string> madeDirs;

std::string freshDir() {
    char pattern[] = "/tmp/verlet-capture-test-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) {
        // This fallback is not recorded in madeDirs, so the cleanup never deletes /tmp itself.
        return "/tmp";
    }
    madeDirs.push_back(dir);
    return dir;
}

} // namespace

void removeCaptureDirs() {
    for (const std::string& dir : madeDirs) {
        std::string command = "rm -rf '" + dir + "'";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "could not remove %s\n", dir.c_str());
        }
    }
    madeDirs.clear();
}

CaptureResult runCapture(const std::string& arguments, const std::string& settingsDir) {
    CaptureResult result;
    result.dir = freshDir();
    std::string command = "cd '" + result.dir + "' && '" CAPTURE_TOOL "' --dir '" + settingsDir +
                          "' " + arguments + " 2> errors.txt > output.txt";
    int status = std::system(command.c_str());
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.output = readFile(result.dir + "/output.txt");
    result.errors = readFile(result.dir + "/errors.txt");
    return result;
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

Picture readPng(const std::string& path) {
    Picture picture;
    int channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 4);
    // A picture that cannot be decoded comes back with empty rgba.
    if (pixels) {
        picture.rgba.assign(pixels, pixels + size_t(picture.width) * picture.height * 4);
        stbi_image_free(pixels);
    }
    return picture;
}

std::vector<TracedBody> readTrace(const std::string& path, int step) {
    std::vector<TracedBody> bodies;
    std::ifstream file(path);
    std::string line;
    std::getline(file, line); // header
    while (std::getline(file, line)) {
        TracedBody body{};
        // Takes the first five columns and ignores the rest of the row; a row with fewer is
        // skipped.
        if (std::sscanf(line.c_str(), "%d,%d,%d,%f,%f", &body.step, &body.entry, &body.kind,
                        &body.x, &body.y) == 5 &&
            body.step == step) {
            bodies.push_back(body);
        }
    }
    return bodies;
}

std::string copyOfAssets() {
    std::string dir = freshDir();
    // The /. copies the folder's contents, hidden files included, rather than nesting the folder
    // inside dir.
    std::string command = "cp -r '" ASSETS_DIR "'/. '" + dir + "'";
    return std::system(command.c_str()) == 0 ? dir : "";
}
