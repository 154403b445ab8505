/*
 * Writes an error to standard error, joins the same text and detail into one string for a box, and
 * keeps the latest formatted failure detail in a single static buffer.
 */
#include "platform/window_error_text.h"
#include "platform/window.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

char failureDetail[1024];

bool endsWithLineFeed(const char* text) {
    const std::size_t length = std::strlen(text);
    // The length test comes first, so an empty text never indexes before its start.
    return length > 0 && text[length - 1] == '\n';
}

} // namespace

void writeErrorText(const char* text, const char* detail) {
    std::fputs(text, stderr);
    if (!endsWithLineFeed(text)) {
        std::fputc('\n', stderr);
    }
    if (detail && *detail) {
        std::fprintf(stderr, "%s\n", detail);
    }
    std::fflush(stderr);
}

std::string errorBoxText(const char* text, const char* detail) {
    std::string box = text;
    if (detail && *detail) {
        if (!endsWithLineFeed(text)) {
            box += '\n';
        }
        box += detail;
    }
    return box;
}

void noteWindowFailureDetail(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // Longer text is cut to 1023 characters plus the terminator; each call replaces the previous
    // detail.
    std::vsnprintf(failureDetail, sizeof failureDetail, format, arguments);
    va_end(arguments);
}

void clearWindowFailureDetail() {
    failureDetail[0] = '\0';
}

const char* windowFailureDetail() {
    // The pointer is to the shared buffer, so a later note or clear changes what the caller sees.
    return failureDetail;
}
