// Process-wide values of the shell that every subsystem may read: the window's
// title and size, the settings root, the main window and the frame clock. The
// shell fills them at start-up and refreshes elapsedMs every frame; tools and
// tests set them directly.
#pragma once

#include "platform/window/window.h"

#include <cstdint>

class TiXmlElement;

constexpr int windowTitleSize = 256;

extern char windowTitle[windowTitleSize]; // from <game name>
extern int windowWidth;                   // client size from <renderer>
extern int windowHeight;

// The <settings> element of the loaded document; null until found.
extern const TiXmlElement* settingsRoot;

// The one top-level window; null until created.
extern WindowHandle mainWindow;

// Milliseconds since start-up, refreshed at the start of every frame.
extern std::int32_t elapsedMs;
