// Running the whole program on test layers: the default assets, gameMain, and
// an idle hook through which the test drives it from inside its message loop.
#pragma once

#include <functional>

// Enters the default assets folder; false when it cannot.
bool enterDefaultAssets();

// Runs gameMain(1) with the hook called whenever the message queue is empty.
// The hook ends the run by posting messageClose to the main window (closeProgram).
// Returns the exit code.
int runProgram(const std::function<void()>& onIdle);
void closeProgram();
