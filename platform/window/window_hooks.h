// Hooks into the window service for the capture tool and the tests; every
// window backend offers them. The program's own code never includes this
// header.
#pragma once

#include "platform/window/window.h"

// Appends a message to the layer's queue.
void postMessage(WindowHandle window, unsigned message, MessageParam wParam, MessageData lParam);

// Called by peekMessage whenever the queue is empty, before it answers "none";
// the hook may post messages. The capture tool counts frames with it.
using IdleHook = void (*)();
void setIdleHook(IdleHook hook);
