// verlet-assetgen DIR: writes every default picture and sound of the demo
// into DIR. The output depends on nothing but this program, so running it
// again gives the same bytes.
#include "base/command_line.h"
#include "platform/standard_streams.h"
#include "tools/assetgen/assetgen.h"
#include "tools/common/output_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>

namespace {

// Turns the command line into one target folder, decides whether that folder may be written to,
// and then runs the picture, sound and icon writers on it. parseArguments either hands back an
// exit code, with which main ends at once, or fills the Request that main goes on with. The folder
// checks come before anything is created, so a refused folder stays as it was.
const char* usage =
    "usage: verlet-assetgen [--force] DIR\n"
    "       verlet-assetgen -h | --help | --version\n"
    "Writes the demo's default pictures, sounds and icons into DIR, made when missing.\n"
    "A folder that already holds other things than the demo's assets is left alone.\n"
    "  --force    write into such a folder all the same\n"
    "  -h, --help show this text\n"
    "  --version  show the version\n"
    "\"--\" ends the options: what follows is DIR, even when it begins with '-'.\n";

int fail(const std::string& problem) {
    return usageError("verlet-assetgen", problem);
}

struct Request {
    std::string folder;
    bool force = false;
};

// Every argument that begins with '-' is a flag until "--": a mistyped flag
// never becomes a folder.
std::optional<int> parseArguments(int argc, char** argv, Request* request) {
    ArgumentReader arguments = readArguments(argc, argv);
    while (nextArgument(&arguments)) {
        const std::string& flag = arguments.flag;
        if (!arguments.operand) {
            if (arguments.hasJoined) {
                return fail(takesNoValue(flag));
            }
            // Help and version act as soon as they are met: arguments after them are not looked
            // at, while a mistake before them has already ended the run.
            if (isHelpFlag(flag) || isVersionFlag(flag)) {
                if (isHelpFlag(flag)) {
                    std::fputs(usage, stdout);
                } else {
                    printVersion("verlet-assetgen");
                }
                return closeStandardOutput("verlet-assetgen") ? 0 : 1;
            }
            if (flag == "--force") {
                request->force = true;
            } else {
                return fail(unknownOption(flag));
            }
            continue;
        }
        // An empty string means no folder yet, so an empty operand does not fill the slot and the
        // check after the loop reports the folder as missing.
        if (!request->folder.empty()) {
            return fail(unexpectedArgument(flag) + ": one folder only, and '" + request->folder +
                        "' came first");
        }
        request->folder = flag;
    }
    if (request->folder.empty()) {
        return fail("the folder to write into is missing");
    }
    return std::nullopt;
}

// Empty, or holding nothing but the demo's assets: its settings, what this
// program writes, and the folder of icons.
bool isAssetFolder(const std::filesystem::path& folder) {
    // Names alone count, at whatever depth. "icons" is listed because the walk yields folders too.
    // A writer's new file name has to be added here, or the next run into the same folder is
    // refused without --force.
    const std::set<std::string> ours = {
        "gamesettings.xml", "background.png", "ball.png",    "spring.png",  "stick.png",
        "woodcircle.png",   "knock.wav",      "bounce.wav",  "thud.wav",    "icons",
        "icon-16.png",      "icon-32.png",    "icon-48.png", "icon-256.png"};
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (ours.count(it->path().filename().string()) == 0) {
            return false;
        }
    }
    // A walk cut short by an error counts as foreign, so a folder that cannot be read through is
    // refused.
    return !error;
}

int writeAssets(const std::string& folder) {
    // Each later call stands left of "&& ok", so it runs even after a failure, yet one failure is
    // enough for exit code 1.
    bool ok = writeWoodPictures(folder);
    ok = writeBallPicture(folder) && ok;
    ok = writeSpringPicture(folder) && ok;
    ok = writeBackgroundPicture(folder) && ok;
    ok = writeSounds(folder) && ok;
    ok = writeIcons(folder) && ok;
    return ok ? 0 : 1; // each failure named on its own line
}

} // namespace

int main(int argc, char** argv) {
    openClosedStandardStreams();
    Request request;
    // Tests whether a code is present, not its value: after --help the optional can hold 0 and
    // still ends the run here.
    if (auto exitCode = parseArguments(argc, argv, &request)) {
        return *exitCode;
    }
    const std::string& folder = request.folder;
    std::error_code error;
    // A missing path passes, since it is created below; --force does not lift this check.
    if (std::filesystem::exists(folder, error) && !std::filesystem::is_directory(folder, error)) {
        reportWriteFailure("verlet-assetgen", folder, ENOTDIR);
        return 1;
    }
    if (!request.force && std::filesystem::is_directory(folder, error) && !isAssetFolder(folder)) {
        std::fprintf(stderr,
                     "verlet-assetgen: %s holds other things than the demo's assets; give --force "
                     "to write into it all the same\n",
                     folder.c_str());
        return 1;
    }
    // Makes missing parents as well, and must precede writeAssets because writeIcons puts its
    // files into this subfolder.
    std::filesystem::create_directories(folder + "/icons", error);
    if (error) {
        std::fprintf(stderr, "verlet-assetgen: cannot create %s: %s\n", folder.c_str(),
                     error.message().c_str());
        return 1;
    }
    return writeAssets(folder);
}
