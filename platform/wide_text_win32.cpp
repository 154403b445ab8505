/*
 * Each conversion calls the Windows function twice: first with no buffer, to measure the result,
 * then to fill a string of that size.
 */
#include "platform/wide_text.h"

#include <windows.h>

bool widenUtf8(const char* text, std::wstring* wide) {
    wide->clear();
    if (!text) {
        return false;
    }
    if (!*text) {
        return true;
    }
    // The length -1 makes the count include the terminator: "ab" gives 3, and the last resize
    // leaves 2.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (length <= 0) {
        return false;
    }
    wide->resize(std::size_t(length));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide->data(), length);
    wide->resize(std::size_t(length) - 1); // without the terminator
    return true;
}

std::string narrowToUtf8(const wchar_t* text, std::size_t length) {
    if (length == 0) {
        return "";
    }
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text, int(length), nullptr, 0, nullptr, nullptr);
    // A failed measurement gives 0, and so an empty string.
    std::string narrow(std::size_t(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text, int(length), narrow.data(), bytes, nullptr, nullptr);
    }
    return narrow;
}
