// The one window and the four keys.
#pragma once

#include "platform/window/window.h"

WindowHandle createMainWindow(int showCommand);
MessageResult windowProc(WindowHandle window, unsigned message, MessageParam wParam,
                         MessageData lParam);
bool handleKey(unsigned virtualKey); // true: destroy the window
