// Requests to end the program on Windows: the console's Ctrl+C, Ctrl+Break
// and close (when the program has a console, as when started from one under
// Wine). The system runs the handler on a thread of its own: the first
// request posts WM_CLOSE to the program's windows, which starts the normal
// shutdown, then gives the program 2 s to end; a second request, or a
// program still there then, is ended at once with exit code 1 and one line.
#include "platform/stop_signals.h"

#include <windows.h>

#include <atomic>
#include <cstring>

namespace {

constexpr DWORD graceMilliseconds = 2000;

const char* programName = "program";
DWORD mainThread = 0;
std::atomic<int> firstRequest{0};

void writeText(const char* text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, DWORD(std::strlen(text)), &written, nullptr);
}

[[noreturn]] void endAtOnce(const char* before, int request, const char* after) {
    writeText(programName);
    writeText(before);
    writeText(stopSignalName(request));
    writeText(after);
    TerminateProcess(GetCurrentProcess(), 1);
    ExitProcess(1);
}

BOOL CALLBACK closeWindow(HWND window, LPARAM) {
    PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

BOOL WINAPI onControl(DWORD control) {
    const int request = int(control) + 1; // never 0, which means none
    int none = 0;
    if (!firstRequest.compare_exchange_strong(none, request)) {
        endAtOnce(": stopped at once by a second ", request, ".\r\n");
    }
    EnumThreadWindows(mainThread, closeWindow, 0);
    Sleep(graceMilliseconds);
    endAtOnce(": stopped by ", request, ": it had not ended 2 s after being asked to.\r\n");
}

} // namespace

void watchStopSignals(const char* name) {
    programName = name;
    mainThread = GetCurrentThreadId();
    SetConsoleCtrlHandler(onControl, TRUE);
}

int stopSignalReceived() {
    return firstRequest.load();
}

const char* stopSignalName(int request) {
    switch (request - 1) {
    case CTRL_C_EVENT:
        return "Ctrl+C";
    case CTRL_BREAK_EVENT:
        return "Ctrl+Break";
    case CTRL_CLOSE_EVENT:
        return "the console's closing";
    default:
        return "a request to stop";
    }
}
