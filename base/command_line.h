// The command-line conventions the program and every tool follow, as GNU
// programs do: "--flag value" and "--flag=value" alike (an empty value is no
// value), "--" ends the flags so that what follows is taken as written, -h
// and --help for the usage, --version for the version; usage and version on
// standard output with exit code 0, a bad argument on standard error with
// exit code 2. Each fault has one wording, the same everywhere.
#pragma once

#include <string>

struct ArgumentReader {
    int argc;
    char** argv;
    int next = 1;            // the argument after the current one
    std::string flag;        // the current one, without any "=value"
    std::string joined;      // the value after '=', when it came that way
    bool hasJoined = false;  // whether it did
    bool operand = false;    // the current one is no flag: after "--", or not starting with '-'
    bool flagsEnded = false; // "--" was seen
};

ArgumentReader readArguments(int argc, char** argv);
// Moves to the next argument, passing over the first "--"; false when there
// is none left.
bool nextArgument(ArgumentReader* reader);
// The current flag's value: after its '=', or else the next argument. False
// when there is none or it is empty.
bool takeValue(ArgumentReader* reader, std::string* value);

bool isHelpFlag(const std::string& flag); // -h, --help
bool isVersionFlag(const std::string& flag);

// A whole decimal number from low to high, nothing before or after it.
bool parseWholeNumber(const std::string& text, long long low, long long high, long long* value);

// The one wording of each fault.
std::string unknownOption(const std::string& flag);
std::string needsValue(const std::string& flag);
std::string takesNoValue(const std::string& flag);
std::string unexpectedArgument(const std::string& argument);
// "<what> needs a whole number from LOW to HIGH, got 'TEXT'"
std::string needsWholeNumber(const std::string& what, long long low, long long high,
                             const std::string& text);

// "TOOL: PROBLEM (see --help)" on standard error; returns 2, the exit code
// of a bad argument.
int usageError(const char* tool, const std::string& problem);

// "NAME VERSION" and a line feed on standard output.
void printVersion(const char* tool);
