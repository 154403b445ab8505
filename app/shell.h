// The spine of the program: start-up, the message loop and the frame, scene
// restarts, shutdown, and the one way a fatal error is reported.
#pragma once

#include "platform/window.h"

#include <cstdint>

class TiXmlDocument;
struct SoundBank;

constexpr int errorTextSize = 1024;

extern WindowHandle mainWindow;
extern int appActive; // wParam of the last activation message
extern int errorFlag;
extern char errorText[errorTextSize];
extern std::uint32_t startTime;
extern SoundBank* soundBank;

// Built before main, after the sprite table and the world (static_objects.cpp).
extern TiXmlDocument settingsDocument;

// The entry point's work: hides the cursor and runs gameMain.
int runProgram(int showCommand);
int gameMain(int showCommand); // the process exit code
void initGame();
void runFrame();
void restartScene();
void shutdownGame();

// printf-style; formats into errorText, tears the window down (which shows the
// box) or shows the box itself, and ends the process with exit code 1.
[[noreturn]] void fatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
