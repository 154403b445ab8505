/*
 * Walks argv one argument at a time and words the usage faults. nextArgument sorts the current
 * argument into flag or operand and splits off a joined value; takeValue, called after it, hands
 * out that value or consumes the following argument, which nextArgument then never sees.
 */
#include "base/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

// Keeps the caller's argv pointer, not a copy; reading starts at index 1, past the program name.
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
    // Recurses at most once, since flagsEnded is now set; a second "--" is returned as an operand.
    if (!reader->flagsEnded && argument == "--") {
        reader->flagsEnded = true;
        return nextArgument(reader);
    }
    // The size test makes an empty argument and a lone "-" operands.
    reader->operand = reader->flagsEnded || argument.size() < 2 || argument[0] != '-';
    const std::size_t equals = argument.find('=');
    // Only double-dash flags split, at the first '=': "--record=a=b" gives "--record" and "a=b",
    // while "-h=x" stays whole.
    reader->hasJoined =
        !reader->operand && argument.compare(0, 2, "--") == 0 && equals != std::string::npos;
    reader->flag = reader->hasJoined ? argument.substr(0, equals) : argument;
    reader->joined = reader->hasJoined ? argument.substr(equals + 1) : "";
    return true;
}

bool takeValue(ArgumentReader* reader, std::string* value) {
    if (reader->hasJoined) {
        *value = reader->joined;
        // Marks the joined value as used, so another call would read the next argument.
        reader->hasJoined = false;
        return !value->empty();
    }
    if (reader->next >= reader->argc) {
        return false;
    }
    *value = reader->argv[reader->next++];
    return !value->empty();
}

bool isHelpFlag(const std::string& flag) {
    return flag == "-h" || flag == "--help";
}

bool isVersionFlag(const std::string& flag) {
    return flag == "--version";
}

bool parseWholeNumber(const std::string& text, long long low, long long high, long long* value) {
    const char first = text.empty() ? '\0' : text[0];
    // strtoll skips leading blanks, so " 5" has to be refused here; a lone "-" passes and fails
    // below, where end has not moved.
    if (!(first == '-' || first == '+' || (first >= '0' && first <= '9'))) {
        return false;
    }
    // strtoll sets errno on overflow but never clears it, so an older error would look like one.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0' || parsed < low || parsed > high) {
        return false;
    }
    *value = parsed;
    return true;
}

std::string unknownOption(const std::string& flag) {
    return "unknown option '" + flag + "'";
}

std::string needsValue(const std::string& flag) {
    return flag + " needs a value";
}

std::string takesNoValue(const std::string& flag) {
    return flag + " takes no value";
}

std::string unexpectedArgument(const std::string& argument) {
    return "unexpected argument '" + argument + "'";
}

std::string needsWholeNumber(const std::string& what, long long low, long long high,
                             const std::string& text) {
    return what + " needs a whole number from " + std::to_string(low) + " to " +
           std::to_string(high) + ", got '" + text + "'";
}

// Returns the code so that a caller can report and leave in one return statement.
int usageError(const char* tool, const std::string& problem) {
    std::fprintf(stderr, "%s: %s (see --help)\n", tool, problem.c_str());
    return 2;
}

// Does not flush; answerCommandLine does, and checks for failure.
void printVersion(const char* tool) {
    std::printf("%s %s\n", tool, VERLET_VERSION);
}
