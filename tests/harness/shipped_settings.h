// The settings file the program ships (assets/gamesettings.xml), for the
// tests that start the program on it or on an edited copy of it.
#pragma once

#include <string>

// Its text as shipped; empty when it cannot be read.
std::string shippedSettingsText();
// The same with the renderer's width and height replaced, so that a test can
// run on a small window.
std::string shippedSettingsSized(int width, int height);
