/*
 * Walks argv one argument at a time. nextArgument splits the current argument into flag and joined
 * value, and takeValue then delivers that value or consumes the following argument, so it belongs
 * after a nextArgument that returned true.
 */
#include "tools/common/command_line.h"

#include <cstdio>

ArgumentReader readArguments(int argc, char** argv) {
    ArgumentReader reader;
    reader.argc = argc;
    reader.argv = argv;
    return reader;
}

bool nextArgument(ArgumentReader* reader) {
    if (reader->next >= reader->argc) {
        return false;
    }
    const std::string argument = reader->argv[reader->next++];
    const std::size_t equals = argument.find('=');
    // Only arguments that begin with "--" are split, at the first '=': "--a=b=c" gives flag "--a"
    // and value "b=c", while "a=b" stays whole.
    reader->hasJoined = argument.compare(0, 2, "--") == 0 && equals != std::string::npos;
    reader->flag = reader->hasJoined ? argument.substr(0, equals) : argument;
    reader->joined = reader->hasJoined ? argument.substr(equals + 1) : "";
    return true;
}

bool takeValue(ArgumentReader* reader, std::string* value) {
    if (reader->hasJoined) {
        *value = reader->joined;
        // The joined value is handed out once; a second call would take the next argument.
        reader->hasJoined = false;
        return true;
    }
    if (reader->next >= reader->argc) {
        return false;
    }
    *value = reader->argv[reader->next++];
    return true;
}

bool isHelpFlag(const std::string& flag) {
    return flag == "-h" || flag == "--help";
}

bool isVersionFlag(const std::string& flag) {
    return flag == "--version";
}

void printVersion(const char* tool) {
    std::printf("%s %s\n", tool, VERLET_VERSION);
}
