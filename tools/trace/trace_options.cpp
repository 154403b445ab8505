/*
 * Turns the command line into TraceOptions and stops at the first problem, which it returns as
 * text. Flags with a plain integer value are described by a table of names, ranges and target
 * fields, while --kick, --sounds, help and version have their own branches. Fields set before a
 * problem was found keep their values, so options should be used only after an empty result.
 */
#include "tools/trace/trace_options.h"

#include "base/command_line.h"

#include <cstdint>
#include <limits>

const char* traceUsage =
    "usage: verlet-trace --scene N [--width W] [--height H] [--steps K] [--kick STEP:MS]... "
    "[--sounds]\n"
    "       verlet-trace -h | --help | --version\n"
    "  Builds scene N (0-7) in a W x H window (default 1024 x 768), prints every body as CSV,\n"
    "  then runs K steps (default 0), printing the bodies after each.\n"
    "  --kick STEP:MS  kick the groups just before step STEP, with elapsedMs = MS (repeatable)\n"
    "  --sounds        print step,row for every sound request instead of the bodies\n"
    "  -h, --help      show this text\n"
    "  --version       show the version\n"
    "  Every value may also follow its flag after '=' (--scene=3); \"--\" ends the options.\n";

namespace {

// The limits are held as long long, the type the numbers are parsed into, so that a value is
// compared with its range before it is narrowed.
constexpr long long intMax = std::numeric_limits<int>::max();
constexpr long long int32Min = std::numeric_limits<std::int32_t>::min();
constexpr long long int32Max = std::numeric_limits<std::int32_t>::max();

// "12:-500" gives step 12 and elapsedMs -500. kick is written only after both halves have passed
// their checks.
std::string parseKick(const std::string& text, TraceKick* kick) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
        return "--kick needs STEP:MS, got '" + text + "'";
    }
    const std::string step = text.substr(0, colon);
    const std::string ms = text.substr(colon + 1);
    long long stepValue = 0;
    long long msValue = 0;
    // Starts at 1 because the main loop applies kicks before steps 1 and up; step 0 is the scene
    // as built.
    if (!parseWholeNumber(step, 1, intMax, &stepValue)) {
        return needsWholeNumber("--kick's STEP", 1, intMax, step);
    }
    if (!parseWholeNumber(ms, int32Min, int32Max, &msValue)) {
        return needsWholeNumber("--kick's MS", int32Min, int32Max, ms);
    }
    kick->step = static_cast<int>(stepValue);
    kick->elapsedMs = static_cast<std::int32_t>(msValue);
    return "";
}

// A flag whose value goes straight into an int of TraceOptions. low and high are inclusive and
// must fit an int, as the parsed value is cast to one.
struct IntFlag {
    const char* name;
    long long low, high;
    int TraceOptions::*field;
};

constexpr IntFlag intFlags[] = {
    {"--scene", 0, 7, &TraceOptions::scene},
    {"--width", 1, intMax, &TraceOptions::width},
    {"--height", 1, intMax, &TraceOptions::height},
    {"--steps", 0, intMax, &TraceOptions::steps},
};

// Null means that the name is not in the table, which does not make it unknown: --kick and the
// flags without a value are handled by the caller.
const IntFlag* findIntFlag(const std::string& name) {
    for (const IntFlag& flag : intFlags) {
        if (name == flag.name) {
            return &flag;
        }
    }
    return nullptr;
}

} // namespace

std::string parseTraceOptions(int argc, char** argv, TraceOptions* options) {
    ArgumentReader arguments = readArguments(argc, argv);
    while (nextArgument(&arguments)) {
        const std::string& arg = arguments.flag;
        if (arguments.operand) {
            return unexpectedArgument(arg);
        }
        const IntFlag* flag = findIntFlag(arg);
        const bool takesValue = flag != nullptr || arg == "--kick";
        // Comes before the help and --sounds branches, so that a joined value on those is refused,
        // not ignored.
        if (!takesValue && arguments.hasJoined) {
            return takesNoValue(arg);
        }
        if (isHelpFlag(arg) || isVersionFlag(arg)) {
            (isHelpFlag(arg) ? options->help : options->version) = true;
            // Returns before the check for --scene, so help and version work without a scene.
            return "";
        }
        if (arg == "--sounds") {
            options->sounds = true;
            continue;
        }
        if (!takesValue) {
            return unknownOption(arg);
        }
        std::string value;
        if (!takeValue(&arguments, &value)) {
            return needsValue(arg);
        }
        // Only --kick takes a value without being in the table, so a null flag here means --kick.
        if (flag == nullptr) {
            TraceKick kick{};
            std::string problem = parseKick(value, &kick);
            if (!problem.empty()) {
                return problem;
            }
            // Kicks add up, whereas a repeated integer flag overwrites its earlier value.
            options->kicks.push_back(kick);
            continue;
        }
        long long parsed = 0;
        if (!parseWholeNumber(value, flag->low, flag->high, &parsed)) {
            return needsWholeNumber(flag->name, flag->low, flag->high, value);
        }
        options->*(flag->field) = static_cast<int>(parsed);
    }
    // The table admits no scene below 0, so a negative one is still the default and means that
    // --scene was not given.
    if (options->scene < 0) {
        return "--scene N is required";
    }
    return "";
}
