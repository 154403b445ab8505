// The command-line conventions every tool follows: "--flag value" and
// "--flag=value" alike, -h and --help for the usage, --version for the
// version; usage and version on standard output with exit code 0, a bad
// argument on standard error with exit code 2.
#pragma once

#include <string>

struct ArgumentReader {
    int argc;
    char** argv;
    int next = 1;           // the argument after the current one
    std::string flag;       // the current one, without any "=value"
    std::string joined;     // the value after '=', when it came that way
    bool hasJoined = false; // whether it did
};

ArgumentReader readArguments(int argc, char** argv);
// Moves to the next argument; false when there is none left.
bool nextArgument(ArgumentReader* reader);
// The current flag's value: after its '=', or else the next argument.
// False when there is none.
bool takeValue(ArgumentReader* reader, std::string* value);

bool isHelpFlag(const std::string& flag); // -h, --help
bool isVersionFlag(const std::string& flag);

// "NAME VERSION" and a line feed on standard output.
void printVersion(const char* tool);
