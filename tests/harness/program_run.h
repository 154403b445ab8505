// Running the whole program inside a test: gameMain on whichever window backend
// the test links, with an idle hook through which the test drives it from
// inside its message loop, and the exit code back.
#pragma once

#include <functional>

// Runs gameMain(1) with onIdle called whenever the message queue is empty.
// Returns the exit code: gameMain's, or the code the scripted window layer's
// exitProcess carried out (a fatal error). Whatever onIdle throws (a stall)
// reaches the caller; the idle hook is removed either way.
int runGameMain(const std::function<void()>& onIdle);

// Posts the close message to the main window; onIdle is not called again in
// this run.
void closeProgram();

// Enters the default assets folder; false when it cannot.
bool enterDefaultAssets();
