/*
 * Defines the shared shell values, which start zeroed or null.
 */
#include "base/shell_values.h"

char windowTitle[windowTitleSize];
int windowWidth;
int windowHeight;
const TiXmlElement* settingsRoot;
WindowHandle mainWindow;
std::int32_t elapsedMs;
