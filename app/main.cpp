#include "app/shell.h"
#include "platform/data_folder.h"
#include "platform/standard_streams.h"
#include "platform/stop_signals.h"
#include "settings/settings.h"

#include <cstdio>
#include <cstring>

namespace {

const char helpText[] =
    "Usage: verlet-demo [--help | --version]\n"
    "Point bodies joined by springs and sticks fall under gravity in one window.\n"
    "\n"
    "Keys: Backspace next scene, Enter restart the scene, Space kick, Escape quit.\n"
    "Settings: gamesettings.xml in the working directory, or else the one installed\n"
    "with the program.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "Any other argument is ignored.\n";

// Only --help and --version are answered (the first of them given); after
// "--" nothing is an option. Returns -1 when the program should run.
int answerCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const bool help = std::strcmp(argv[i], "--help") == 0;
        if (help || std::strcmp(argv[i], "--version") == 0) {
            std::fputs(help ? helpText : "verlet-demo " VERLET_VERSION "\n", stdout);
            if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
                std::perror("verlet-demo: standard output");
                return 1;
            }
            return 0;
        }
    }
    return -1;
}

} // namespace

// Shown normally (show command 1). Started where there is no settings file,
// an installed program reads its own.
int main(int argc, char** argv) {
    openClosedStandardStreams();
    if (const int exitCode = answerCommandLine(argc, argv); exitCode >= 0) {
        return exitCode;
    }
    watchStopSignals("verlet-demo");
    enterInstalledDataFolder(settingsFileName);
    return runProgram(1);
}
