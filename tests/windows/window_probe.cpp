// Looks at and drives the program's windows from inside Windows (Wine), where
// the X side cannot see: who is the active application, and what a message
// box says.
//   window_probe activate TITLE        makes that window the foreground one
//   window_probe cover SECONDS         shows a window of its own in front,
//                                      active, for that long
//   window_probe box TITLE SECONDS     waits for a message box of that caption
//                                      and prints its text, then "icon: error"
//                                      when it shows the error icon
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <thread>

namespace {

// Asked again until the window is the foreground one: the system may still
// be handing the activation on from a window that just closed.
int activate(const wchar_t* title) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        HWND window = FindWindowW(nullptr, title);
        if (window && GetForegroundWindow() == window) {
            return 0;
        }
        if (window) {
            SetForegroundWindow(window);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::fprintf(stderr, "window_probe: cannot activate \"%ls\"\n", title);
    return 1;
}

int cover(double seconds) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"window_probe cover";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Cover", WS_OVERLAPPEDWINDOW, 0, 0,
                                  200, 100, nullptr, nullptr, instance, nullptr);
    if (!window) {
        return 1;
    }
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    DestroyWindow(window);
    return 0;
}

// Whether the screen shows the system's error icon (IDI_ERROR, 32513) at
// the control: the icon drawn over the control's own background must give
// the screen's pixels there. (Another process's icon handle cannot be read.)
bool showsErrorIcon(HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    const int size = GetSystemMetrics(SM_CXICON);
    HDC screen = GetDC(nullptr);
    HDC shown = CreateCompatibleDC(screen), expected = CreateCompatibleDC(screen);
    HBITMAP shownBitmap = CreateCompatibleBitmap(screen, size, size);
    HBITMAP expectedBitmap = CreateCompatibleBitmap(screen, size, size);
    SelectObject(shown, shownBitmap);
    SelectObject(expected, expectedBitmap);
    BitBlt(shown, 0, 0, size, size, screen, rect.left, rect.top, SRCCOPY);
    HBRUSH background = CreateSolidBrush(GetPixel(shown, 0, 0)); // a corner the icon leaves
    RECT whole{0, 0, size, size};
    FillRect(expected, &whole, background);
    DrawIconEx(expected, 0, 0, LoadIconW(nullptr, MAKEINTRESOURCEW(32513)), size, size, 0, nullptr,
               DI_NORMAL);
    int differing = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const COLORREF a = GetPixel(shown, x, y), b = GetPixel(expected, x, y);
            const int distance = std::abs(GetRValue(a) - GetRValue(b)) +
                                 std::abs(GetGValue(a) - GetGValue(b)) +
                                 std::abs(GetBValue(a) - GetBValue(b));
            differing += distance > 48;
        }
    }
    DeleteObject(background);
    DeleteDC(shown);
    DeleteDC(expected);
    DeleteObject(shownBitmap);
    DeleteObject(expectedBitmap);
    ReleaseDC(nullptr, screen);
    return differing < size * size / 20;
}

struct BoxContents {
    std::wstring text;
    bool errorIcon = false;
};

// The box's text is its static control without SS_ICON; the icon is the one
// with it.
BOOL CALLBACK readControl(HWND control, LPARAM data) {
    auto* contents = reinterpret_cast<BoxContents*>(data);
    wchar_t className[32] = {};
    GetClassNameW(control, className, 32);
    if (_wcsicmp(className, L"Static") != 0) {
        return TRUE;
    }
    const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
    if ((style & SS_TYPEMASK) == SS_ICON) {
        const LRESULT icon = SendMessageW(control, STM_GETICON, 0, 0);
        contents->errorIcon = icon && showsErrorIcon(control);
    } else {
        wchar_t text[2048] = {};
        GetWindowTextW(control, text, 2048);
        if (text[0]) {
            contents->text = text;
        }
    }
    return TRUE;
}

int box(const wchar_t* title, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    HWND window = nullptr;
    while (!(window = FindWindowW(L"#32770", title))) {
        if (std::chrono::steady_clock::now() > end) {
            std::fprintf(stderr, "window_probe: no box \"%ls\"\n", title);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    BoxContents contents;
    EnumChildWindows(window, readControl, reinterpret_cast<LPARAM>(&contents));
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, contents.text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string text(std::size_t(bytes > 0 ? bytes : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, contents.text.c_str(), -1, text.data(), bytes, nullptr,
                        nullptr);
    std::printf("%s\n", text.c_str());
    if (contents.errorIcon) {
        std::printf("icon: error\n");
    }
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"activate" && argc == 3) {
        return activate(argv[2]);
    }
    if (command == L"cover" && argc == 3) {
        return cover(std::wcstod(argv[2], nullptr));
    }
    if (command == L"box" && argc == 4) {
        return box(argv[2], std::wcstod(argv[3], nullptr));
    }
    std::fprintf(stderr,
                 "usage: window_probe activate TITLE | cover SECONDS | box TITLE SECONDS\n");
    return 2;
}
