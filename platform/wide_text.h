// Text between the program's UTF-8 and the wide (UTF-16) strings of the
// Windows calls, so that a path with any characters reaches the file system
// as it was written. Windows backends only.
#pragma once

#include <string>

// False for text that is not UTF-8; *wide is then empty.
bool widenUtf8(const char* text, std::wstring* wide);
std::string narrowToUtf8(const wchar_t* text, std::size_t length);
