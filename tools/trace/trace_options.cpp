#include "tools/trace/trace_options.h"

#include "tools/common/command_line.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

const char* traceUsage =
    "usage: verlet-trace --scene N [--width W] [--height H] [--steps K] [--kick STEP:MS]... "
    "[--sounds]\n"
    "       verlet-trace -h | --help | --version\n"
    "  Builds scene N (0-7) in a W x H window (default 1024 x 768), prints every body as CSV,\n"
    "  then runs K steps (default 0), printing the bodies after each.\n"
    "  --kick STEP:MS  kick the groups just before step STEP, with elapsedMs = MS (repeatable)\n"
    "  --sounds        print step,row for every sound request instead of the bodies\n"
    "  Every value may also follow its flag after '=' (--scene=3).\n"
    "  -h, --help      show this text\n"
    "  --version       show the version\n";

namespace {

// A whole decimal number within [low, high], nothing before or after it.
bool parseWhole(const char* text, long long low, long long high, long long* value) {
    if (text == nullptr || *text == '\0' || std::strchr(" \t\n\v\f\r", *text) != nullptr) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    long long parsed = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high) {
        return false;
    }
    *value = parsed;
    return true;
}

constexpr long long intMax = std::numeric_limits<int>::max();
constexpr long long int32Min = std::numeric_limits<std::int32_t>::min();
constexpr long long int32Max = std::numeric_limits<std::int32_t>::max();

std::string parseKick(const char* text, TraceKick* kick) {
    const char* colon = text == nullptr ? nullptr : std::strchr(text, ':');
    if (colon == nullptr) {
        return "--kick needs STEP:MS, got '" + std::string(text ? text : "") + "'";
    }
    std::string step(text, colon);
    long long stepValue = 0;
    long long ms = 0;
    if (!parseWhole(step.c_str(), 1, intMax, &stepValue)) {
        return "--kick step must be a whole number of at least 1, got '" + step + "'";
    }
    if (!parseWhole(colon + 1, int32Min, int32Max, &ms)) {
        return "--kick milliseconds must be a signed 32-bit number, got '" +
               std::string(colon + 1) + "'";
    }
    kick->step = static_cast<int>(stepValue);
    kick->elapsedMs = static_cast<std::int32_t>(ms);
    return "";
}

struct IntFlag {
    const char* name;
    long long low;
    const char* range;
    int TraceOptions::*field;
};

constexpr IntFlag intFlags[] = {
    {"--scene", 0, "from 0 to 7", &TraceOptions::scene},
    {"--width", 1, "at least 1", &TraceOptions::width},
    {"--height", 1, "at least 1", &TraceOptions::height},
    {"--steps", 0, "0 or more", &TraceOptions::steps},
};

const IntFlag* findIntFlag(const char* name) {
    for (const IntFlag& flag : intFlags) {
        if (std::strcmp(flag.name, name) == 0) {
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
        const IntFlag* flag = findIntFlag(arg.c_str());
        const bool takesValue = flag != nullptr || arg == "--kick";
        if (!takesValue && arguments.hasJoined) {
            return arg + " takes no value";
        }
        if (isHelpFlag(arg) || isVersionFlag(arg)) {
            (isHelpFlag(arg) ? options->help : options->version) = true;
            return "";
        }
        if (arg == "--sounds") {
            options->sounds = true;
            continue;
        }
        if (!takesValue) {
            return "unknown argument '" + arg + "'";
        }
        std::string value;
        if (!takeValue(&arguments, &value)) {
            return arg + " needs a value";
        }
        if (flag == nullptr) {
            TraceKick kick{};
            std::string problem = parseKick(value.c_str(), &kick);
            if (!problem.empty()) {
                return problem;
            }
            options->kicks.push_back(kick);
            continue;
        }
        long long high = flag->field == &TraceOptions::scene ? 7 : intMax;
        long long parsed = 0;
        if (!parseWhole(value.c_str(), flag->low, high, &parsed)) {
            return std::string(flag->name) + " must be a whole number " + flag->range + ", got '" +
                   value + "'";
        }
        options->*(flag->field) = static_cast<int>(parsed);
    }
    if (options->scene < 0) {
        return "--scene N is required";
    }
    return "";
}
