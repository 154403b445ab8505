/*
 * Turns the command line into a recording, a replay or a plain run, then runs the program and
 * settles the exit code. Arguments are read first, so help, version and usage errors end the
 * process before any session is set up. The chosen mode is kept by the session code, not passed
 * on: runProgram gets only the show command, and main asks for a recording's write error after it
 * returns.
 */
#include "app/session.h"
#include "app/shell.h"
#include "base/command_line.h"
#include "platform/data_folder.h"
#include "platform/standard_streams.h"
#include "platform/stop_signals.h"
#include "settings/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char helpText[] =
    "Usage: verlet-demo [--help | --version] [--record FILE | --replay FILE]\n"
    "Point bodies joined by springs and sticks fall under gravity in one window.\n"
    "\n"
    "Keys: Backspace next scene, Enter restart the scene, Space kick, Escape quit.\n"
    "Settings: gamesettings.xml in the working directory, or else the one installed\n"
    "with the program.\n"
    "\n"
    "  --record FILE  write the session to FILE as it goes, for --replay\n"
    "  --replay FILE  play the session recorded in FILE and end after it; keys other\n"
    "                 than Escape are ignored meanwhile\n"
    "  --help         print this help and exit\n"
    "  --version      print the version and exit\n"
    "Every value may also follow its flag after '='; \"--\" ends the options. Arguments\n"
    "that are no options (file names a menu passes) are ignored.\n";

const char* const program = "verlet-demo";

// An empty string means the flag was not given; takeValue refuses empty values, so the two cannot
// be confused.
struct ProgramOptions {
    std::string record;
    std::string replay;
};

// Returns -1 when the program should run, else the exit code to end with.
int answerCommandLine(int argc, char** argv, ProgramOptions* options) {
    ArgumentReader arguments = readArguments(argc, argv);
    while (nextArgument(&arguments)) {
        const std::string& flag = arguments.flag;
        // After "--" every argument counts as an operand, so "-- --record x" records nothing.
        if (arguments.operand) {
            continue;
        }
        if (isHelpFlag(flag) || isVersionFlag(flag)) {
            if (arguments.hasJoined) {
                return usageError(program, takesNoValue(flag));
            }
            if (isHelpFlag(flag)) {
                std::fputs(helpText, stdout);
            } else {
                printVersion(program);
            }
            // The text may still sit in stdio's buffer, so a full disk can show up only at this
            // flush; ferror catches a write that failed earlier.
            if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
                std::perror("verlet-demo: standard output");
                return 1;
            }
            return 0;
        }
        if (flag != "--record" && flag != "--replay") {
            return usageError(program, unknownOption(flag));
        }
        std::string value;
        if (!takeValue(&arguments, &value)) {
            return usageError(program, needsValue(flag));
        }
        (flag == "--record" ? options->record : options->replay) = value;
    }
    if (!options->record.empty() && !options->replay.empty()) {
        return usageError(program, "--record and --replay cannot both be given");
    }
    return -1;
}

// A recording that cannot be read whole is refused before anything starts.
bool prepareSession(const ProgramOptions& options) {
    if (!options.record.empty()) {
        if (recordSessionTo(options.record.c_str()) != 0) {
            std::fprintf(stderr, "verlet-demo: cannot write %s: %s\n", options.record.c_str(),
                         std::strerror(errno));
            return false;
        }
    }
    if (!options.replay.empty()) {
        Recording recording;
        const std::string problem = readRecordingFile(options.replay.c_str(), &recording);
        const std::string name = std::string(program) + ": " + options.replay;
        if (!problem.empty()) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), problem.c_str());
            return false;
        }
        // The session copies the recording, so the local one may go out of scope here.
        replaySession(recording, name);
    }
    return true;
}

} // namespace

// Shown normally (show command 1). Started where there is no settings file,
// an installed program reads its own. A recording that could not be written
// whole makes the exit code 1.
int main(int argc, char** argv) {
    // Must come before any file is opened: on POSIX a new file takes the lowest free descriptor,
    // so with standard error closed the recording could become descriptor 2 and receive the error
    // messages.
    openClosedStandardStreams();
    ProgramOptions options;
    // Zero is a finished run too (--help), hence >= 0; only -1 goes on.
    if (const int exitCode = answerCommandLine(argc, argv, &options); exitCode >= 0) {
        return exitCode;
    }
    watchStopSignals(program);
    if (!prepareSession(options)) {
        return 1;
    }
    // Comes after prepareSession, so relative --record and --replay paths are opened from the
    // directory the program was started in.
    enterInstalledDataFolder(settingsFileName);
    int exitCode = runProgram(1);
    if (const int error = sessionWriteError(); error != 0) {
        std::fprintf(stderr, "verlet-demo: cannot write %s: %s\n", options.record.c_str(),
                     std::strerror(error));
        // A failure code from the run itself is kept; only a 0 becomes 1.
        exitCode = exitCode != 0 ? exitCode : 1;
    }
    return exitCode;
}
