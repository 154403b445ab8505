#include "platform/window_error_text.h"

#include <cstdio>
#include <cstring>

void writeErrorText(const char* text, const char* detail) {
    const std::size_t length = std::strlen(text);
    std::fputs(text, stderr);
    if (length == 0 || text[length - 1] != '\n') {
        std::fputc('\n', stderr);
    }
    if (detail && *detail) {
        std::fprintf(stderr, "%s\n", detail);
    }
    std::fflush(stderr);
}
