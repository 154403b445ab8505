#include "base/fatal_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

namespace {

bool continuesUtf8(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// A detail too long for its buffer keeps its start and its end, which holds
// the file's name and what is wrong with it; the middle of the path goes.
void keepEnds(const std::string& full, char* out, std::size_t size) {
    constexpr std::size_t headBytes = 200;
    const char* gap = "...";
    std::size_t head = headBytes;
    while (head > 0 && continuesUtf8(full[head])) {
        --head;
    }
    std::size_t tail = full.size() - (size - 1 - headBytes - std::strlen(gap));
    while (tail < full.size() && continuesUtf8(full[tail])) {
        ++tail;
    }
    std::snprintf(out, size, "%.*s%s%s", static_cast<int>(head), full.c_str(), gap,
                  full.c_str() + tail);
}

} // namespace

void noteErrorDetail(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(errorDetail, errorTextSize, format, arguments);
    va_end(arguments);
    if (length >= errorTextSize) {
        std::string full(static_cast<std::size_t>(length) + 1, '\0');
        std::vsnprintf(&full[0], full.size(), format, again);
        full.resize(static_cast<std::size_t>(length));
        keepEnds(full, errorDetail, errorTextSize);
    }
    va_end(again);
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
