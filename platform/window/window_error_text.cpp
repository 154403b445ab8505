/*
 * Puts an error message into two forms and stores the detail of a failed window creation. Standard
 * error gets the detail unwrapped, while the box gets it broken into short lines. The stored
 * detail lives in one static buffer, so a pointer from windowFailureDetail shows whatever was
 * noted or cleared last.
 */
#include "platform/window/window_error_text.h"
#include "platform/window/window.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

char failureDetail[1024];

bool endsWithLineFeed(const char* text) {
    const std::size_t length = std::strlen(text);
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

namespace {

constexpr std::size_t boxLineBytes = 90;

bool continuesUtf8(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// A long line in lines the box can show within the screen: broken after a
// slash or at a space where one is near the end of a line, else at a whole
// character.
std::string wrapped(const std::string& line) {
    std::string out;
    std::size_t start = 0;
    while (line.size() - start > boxLineBytes) {
        std::size_t cut = start + boxLineBytes;
        std::size_t soft = cut;
        // With start 0, a last space at index 69 cuts at 70, leaving the space on the upper line;
        // with no slash or space at indexes 45 to 89, the cut stays at 90.
        while (soft > start + boxLineBytes / 2 && line[soft - 1] != '/' && line[soft - 1] != ' ') {
            --soft;
        }
        if (soft > start + boxLineBytes / 2) {
            cut = soft;
        }
        // Stopping at start + 1 keeps each line at least one byte long, so the outer loop moves on
        // even through malformed text.
        while (cut > start + 1 && continuesUtf8(line[cut])) {
            --cut;
        }
        out.append(line, start, cut - start);
        out += '\n';
        start = cut;
    }
    out.append(line, start, std::string::npos);
    return out;
}

} // namespace

std::string errorBoxText(const char* text, const char* detail) {
    std::string box = text;
    if (detail && *detail) {
        if (!endsWithLineFeed(text)) {
            box += '\n';
        }
        box += wrapped(detail);
    }
    return box;
}

void noteWindowFailureDetail(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // Longer text is cut to 1023 bytes plus the terminator.
    std::vsnprintf(failureDetail, sizeof failureDetail, format, arguments);
    va_end(arguments);
}

void clearWindowFailureDetail() {
    failureDetail[0] = '\0';
}

const char* windowFailureDetail() {
    return failureDetail;
}
