// The window service's Win32 backend: one native window per window of the
// core, whose native procedure feeds the core what the system reports (keys,
// the close box, activation, a destruction nobody asked for). The layer's
// message, key and style numbers are Win32's own, so they pass straight
// through; the window is sized with the system's own frame metrics.
#include "platform/window/window_win32.h"
#include "platform/wide_text.h"
#include "platform/window/window_classes.h"
#include "platform/window/window_core.h"
#include "platform/window/window_error_text.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

struct NativeWindow {
    WindowHandle window = nullptr; // the core's, for what this one feeds it
    HWND hwnd = nullptr;
};

namespace {

constexpr int applicationIconResource = 101;

// Every record, kept for the process: handles to destroyed windows stay safe.
std::vector<std::unique_ptr<NativeWindow>> windows;
const char* failureReason = "the window system refused the window";

std::wstring wide(const char* text) {
    std::wstring result;
    if (!widenUtf8(text ? text : "", &result)) {
        // Not UTF-8: byte for byte, which keeps ASCII as it is.
        for (const char* c = text; *c; ++c) {
            result.push_back(wchar_t(static_cast<unsigned char>(*c)));
        }
    }
    return result;
}

NativeWindow* recordOf(HWND hwnd) {
    return reinterpret_cast<NativeWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// What the program hears of is fed to the core, and not also handed to the
// system's default handling: its own Alt+F4 would close the window a second
// time. Everything else is the system's.
LRESULT CALLBACK nativeProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* record =
            static_cast<NativeWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        record->hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record));
    }
    NativeWindow* record = recordOf(hwnd);
    if (!record) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    const bool repeat = (lParam & keyRepeatBit) != 0;
    switch (message) {
    case WM_ACTIVATEAPP:
        feedFocus(record->window, wParam != 0);
        return 0;
    case WM_KEYDOWN:
        feedKeyDown(record->window, unsigned(wParam), repeat, false);
        return 0;
    case WM_SYSKEYDOWN:
        feedKeyDown(record->window, unsigned(wParam), repeat, true);
        return 0;
    case WM_CLOSE:
        feedCloseRequest(record->window);
        return 0;
    case WM_DESTROY:
        // The core's own destruction has marked the window destroyed first.
        if (windowLive(record->window)) {
            record->hwnd = nullptr;
            feedDestroyedByOthers(record->window);
        }
        return 0;
    case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        record->hwnd = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The layer's classes become native ones when first used, with the program's
// icon from its resources (the layer's own icon pictures are for systems
// whose executables carry none).
bool registerNativeClass(const char* className, const std::wstring& name) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW native{};
    native.cbSize = sizeof native;
    if (GetClassInfoExW(instance, name.c_str(), &native)) {
        return true;
    }
    const WindowClass* windowClass = findWindowClass(className);
    native = {};
    native.cbSize = sizeof native;
    native.style = windowClass ? windowClass->style : 0;
    native.lpfnWndProc = nativeProcedure;
    native.hInstance = instance;
    native.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(applicationIconResource));
    native.hIconSm = native.hIcon;
    native.lpszClassName = name.c_str();
    return RegisterClassExW(&native) != 0;
}

} // namespace

HWND hwndOf(WindowHandle window) {
    NativeWindow* native = nativeWindowOf(window);
    return native ? native->hwnd : nullptr;
}

// The system's own frame metrics.
void adjustWindowRect(WindowRect* rect, std::uint32_t style, bool hasMenu, std::uint32_t exStyle) {
    RECT native{rect->left, rect->top, rect->right, rect->bottom};
    if (AdjustWindowRectEx(&native, style, hasMenu, exStyle)) {
        *rect = {int(native.left), int(native.top), int(native.right), int(native.bottom)};
    }
}

// Made with the outer size and the styles the program asked for: the system
// works out the client area from its own frame.
NativeWindow* nativeCreateWindow(WindowHandle window, const NativeWindowSpec& spec) {
    const std::wstring className = wide(spec.className);
    failureReason = "the window system refused the window";
    if (!registerNativeClass(spec.className, className)) {
        return nullptr;
    }
    auto record = std::make_unique<NativeWindow>();
    record->window = window;
    const WindowRect& outer = spec.placement.outer;
    NativeWindow* native = record.get();
    windows.push_back(std::move(record));
    HWND hwnd = CreateWindowExW(spec.exStyle, className.c_str(), wide(spec.title).c_str(),
                                spec.style & ~WS_VISIBLE, outer.left, outer.top,
                                outer.right - outer.left, outer.bottom - outer.top, nullptr,
                                nullptr, GetModuleHandleW(nullptr), native);
    if (!hwnd) {
        windows.pop_back();
        return nullptr;
    }
    return native;
}

const char* windowFailureReason() {
    return failureReason;
}

void nativePlaceWindow(NativeWindow* native, const WindowPlacement& placement) {
    const WindowRect& outer = placement.outer;
    SetWindowPos(native->hwnd, nullptr, outer.left, outer.top, outer.right - outer.left,
                 outer.bottom - outer.top, SWP_NOZORDER | SWP_SHOWWINDOW);
}

void nativeShowWindow(NativeWindow* native, bool shown) {
    ShowWindow(native->hwnd, shown ? SW_SHOW : SW_HIDE);
    if (shown) {
        UpdateWindow(native->hwnd);
    }
}

void nativeSetFocus(NativeWindow* native) {
    SetFocus(native->hwnd);
}

void nativeCloseWindow(NativeWindow* native) {
    if (native->hwnd) {
        ShowWindow(native->hwnd, SW_HIDE);
    }
}

void nativeDestroyWindow(NativeWindow* native) {
    if (native->hwnd) {
        DestroyWindow(native->hwnd);
    }
    native->hwnd = nullptr;
}

void nativeClientSize(NativeWindow* native, int* width, int* height) {
    RECT client{};
    if (native->hwnd) {
        GetClientRect(native->hwnd, &client);
    }
    *width = client.right - client.left;
    *height = client.bottom - client.top;
}

// Sent and posted messages alike go to the native procedure, which feeds.
void nativePumpEvents() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&message);
    }
}

// Blocks until the system has something for this thread, using no processor
// time.
void nativeWaitEvents() {
    MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    nativePumpEvents();
}

void nativeQuitPosted(int) {}

int screenWidth() {
    return GetSystemMetrics(SM_CXSCREEN);
}

int screenHeight() {
    return GetSystemMetrics(SM_CYSCREEN);
}

void showCursor(bool show) {
    ShowCursor(show ? TRUE : FALSE);
}

void showErrorBox(const char* text, const char* detail) {
    writeErrorText(text, detail);
    MessageBoxW(nullptr, wide(text).c_str(), L"Error", MB_ICONERROR);
}

// At once: no exit-list handlers run, as after a fatal error nothing may
// depend on them.
void exitProcess(int exitCode) {
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
