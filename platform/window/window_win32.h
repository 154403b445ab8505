// The Win32 window backend's own: the system's window behind a window
// handle, for the backends that draw into it or need it for their device
// (Direct3D 9, DirectSound). Windows backends only.
#pragma once

#include "platform/window/window.h"

#include <windows.h>

// Null for a window that is gone or was never made.
HWND hwndOf(WindowHandle window);
