// Output files on Windows: wide calls on the UTF-8 names, the finished file
// moved over the old one with MoveFileExW, which replaces it in one step.
#include "platform/output_path.h"
#include "platform/wide_text.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace {

// Creates a new file under a unique name next to the target and hands it out as a C stream; once
// the caller has written and closed it, replaceWith moves it into place or removeFile drops it.
// Windows error codes are folded into a few errno values, with EIO for those not listed, so
// callers can treat failures as they do on other systems.
int errnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    default:
        return EIO;
    }
}

std::wstring wide(const std::string& name) {
    std::wstring text;
    widenUtf8(name.c_str(), &text);
    return text;
}

} // namespace

bool writtenInPlace(const std::string& path) {
    const std::wstring name = wide(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        // An ordinary file answers false here and is replaced; only a directory counts as written
        // in place.
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }
    // Devices (NUL, CON) have no attributes but open.
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    // OPEN_EXISTING creates nothing, so a name not yet taken fails to open and is treated as a new
    // regular file.
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool device = GetFileType(file) != FILE_TYPE_DISK;
    CloseHandle(file);
    return device;
}

std::FILE* openInPlace(const std::string& path) {
    // Calls widenUtf8 directly because its result decides between EINVAL and opening the file.
    std::wstring name;
    if (!widenUtf8(path.c_str(), &name)) {
        errno = EINVAL;
        return nullptr;
    }
    return _wfopen(name.c_str(), L"wb");
}

std::FILE* createTemporaryBeside(const std::string& path, std::string* name) {
    // A name nobody else uses, made anew until the file is created afresh.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        // For out.png, process 4120, tick count 500000 and attempt 2 this gives
        // out.png.partial-4120-500002.
        const std::string candidate = path + ".partial-" + std::to_string(GetCurrentProcessId()) +
                                      "-" + std::to_string(GetTickCount() + attempt);
        // CREATE_NEW fails rather than open a file that exists, and share mode 0 keeps others from
        // opening it until it is closed.
        HANDLE file = CreateFileW(wide(candidate).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            // Only a taken name is worth another attempt; other errors would come back with the
            // next name too.
            if (error == ERROR_FILE_EXISTS) {
                continue;
            }
            errno = errnoOf(error);
            return nullptr;
        }
        const int fd =
            _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_WRONLY | _O_BINARY);
        std::FILE* stream = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
        if (!stream) {
            // Once _open_osfhandle succeeds, the descriptor owns the handle, so only one of the
            // two may be closed. Closing comes before removeFile because a file opened without
            // sharing can't be deleted.
            if (fd >= 0) {
                _close(fd);
            } else {
                CloseHandle(file);
            }
            removeFile(candidate);
            errno = EIO;
            return nullptr;
        }
        *name = candidate;
        return stream;
    }
    errno = EEXIST;
    return nullptr;
}

int replaceWith(const std::string& temporary, const std::string& path) {
    // The stream must be closed first, since its handle shares nothing. MOVEFILE_WRITE_THROUGH
    // makes the call wait until the move has reached the disk. On failure the temporary file stays
    // for the caller to remove.
    if (MoveFileExW(wide(temporary).c_str(), wide(path).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return 0;
    }
    return errnoOf(GetLastError());
}

void removeFile(const std::string& name) {
    DeleteFileW(wide(name).c_str());
}
