// The spine of the program: start-up, the message loop and the frame, scene
// restarts, shutdown, and the one way a fatal error is reported.
#pragma once

#include <cstdint>

class TiXmlDocument;

extern int appActive; // wParam of the last activation message
extern std::uint32_t startTime;

// Built before main, after the sprite table and the world (static_construction.cpp).
extern TiXmlDocument settingsDocument;

// The entry point's work: hides the cursor and runs gameMain.
int runProgram(int showCommand);
int gameMain(int showCommand); // the process exit code
void initGame();
void runFrame();
void playHitSounds(); // the sound rows of the last step's hard hits
void restartScene();
void shutdownGame();

// What a fatal error does in the program: tears the window down (its shutdown
// shows the box) or shows the box itself, then ends the process with exit
// code 1. gameMain installs it before anything can fail.
[[noreturn]] void endWithFatalError(const char* text);

// What the loss of the window system does in the program: the sound is
// released, nothing graphic is touched, one line says so on stderr, and the
// process ends with exit code 1. gameMain installs it before the window exists.
[[noreturn]] void endWithLostDisplay();
