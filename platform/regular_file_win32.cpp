// Regular files on Windows: the UTF-8 name widened for the wide calls, and
// only a file on disk (no directory, device such as NUL or CON, or pipe)
// opened, then handed to the C library as a stream.
#include "platform/regular_file.h"
#include "platform/regular_file_problem.h"
#include "platform/wide_text.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// The reason as the C library words it, for the same messages as elsewhere.
void systemFailure(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        errno = ENOENT;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        errno = EACCES;
        break;
    default:
        errno = EIO;
    }
    fileProblem() = std::strerror(errno);
}

bool notRegular(const char* reason) {
    fileProblem() = reason;
    errno = 0;
    return false;
}

bool isRegularWithin(HANDLE file, std::uint64_t maxBytes) {
    if (GetFileType(file) != FILE_TYPE_DISK) {
        return notRegular("not a regular file");
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(file, &information)) {
        systemFailure(GetLastError());
        return false;
    }
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        return notRegular("a directory, not a file");
    }
    const std::uint64_t size =
        (std::uint64_t(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    if (size > maxBytes) {
        fileProblem() = "larger than " + std::to_string(maxBytes) + " bytes";
        errno = 0;
        return false;
    }
    return true;
}

} // namespace

std::FILE* openRegularFile(const char* path, std::uint64_t maxBytes) {
    std::wstring wide;
    if (!path) {
        notRegular("no file name");
        return nullptr;
    }
    if (!widenUtf8(path, &wide)) {
        notRegular("not a UTF-8 name");
        return nullptr;
    }
    // A directory is told apart before the open, which directories refuse.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        systemFailure(GetLastError());
        return nullptr;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        notRegular("a directory, not a file");
        return nullptr;
    }
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        systemFailure(GetLastError());
        return nullptr;
    }
    if (!isRegularWithin(file, maxBytes)) {
        const int error = errno;
        CloseHandle(file);
        errno = error;
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(file);
        systemFailure(ERROR_GEN_FAILURE);
        return nullptr;
    }
    std::FILE* stream = _fdopen(fd, "rb");
    if (!stream) {
        _close(fd); // closes the handle too
        systemFailure(ERROR_GEN_FAILURE);
    }
    return stream;
}
