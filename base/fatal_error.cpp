#include "base/fatal_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

int errorFlag;
char errorText[errorTextSize];
char errorDetail[errorTextSize];

namespace {

// Before the shell installs its own, a report still reaches the user.
void writeToStandardError(const char* text) {
    std::fprintf(stderr, "%s\n", text);
    if (errorDetail[0]) {
        std::fprintf(stderr, "%s\n", errorDetail);
    }
}

FatalErrorHandler handler = writeToStandardError;

} // namespace

void setFatalErrorHandler(FatalErrorHandler newHandler) {
    handler = newHandler ? newHandler : writeToStandardError;
}

void noteErrorDetail(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(errorDetail, errorTextSize, format, arguments);
    va_end(arguments);
}

void fatalError(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(errorText, errorTextSize, format, arguments);
    va_end(arguments);
    errorFlag = 1;
    handler(errorText);
    // The report never returns to its caller, whatever the handler did; no
    // exit-list handler runs after a fatal error.
    std::fflush(nullptr);
    std::_Exit(1);
}
