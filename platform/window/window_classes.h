// The registry of window classes, shared by every window backend.
#pragma once

#include "platform/window/window.h"

// The class registered under that exact name, or null.
const WindowClass* findWindowClass(const char* name);

// Forgets every class (tests start each run with an empty registry).
void forgetWindowClasses();
