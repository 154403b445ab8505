// The installed data on Windows: the folder "data" beside the executable,
// wherever the program was installed or unpacked.
#include "platform/data_folder.h"
#include "platform/wide_text.h"

#include <windows.h>

#include <string>

namespace {

bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// With its trailing backslash; empty when the system does not say.
std::wstring executableFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0) {
            return L"";
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2); // a long path: cut short, so try again
    }
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

} // namespace

bool enterInstalledDataFolder(const char* fileName) {
    std::wstring name;
    if (!widenUtf8(fileName, &name) || exists(name)) {
        return false; // the working directory's own file wins
    }
    const std::wstring folder = executableFolder();
    if (folder.empty()) {
        return false;
    }
    const std::wstring data = folder + L"data";
    return exists(data + L"\\" + name) && SetCurrentDirectoryW(data.c_str());
}
