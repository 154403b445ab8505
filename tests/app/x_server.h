// An X server (Xvfb) of a test's own, on a display number the server picks
// itself, so that runs side by side never share one.
#pragma once

#include <string>
#include <sys/types.h>

struct XServer {
    pid_t pid = -1;
    std::string display; // ":N"; empty when the server did not start
};

// depth: bits per pixel of its one screen (8 gives no OpenGL visual).
XServer startXServer(int width, int height, int depth);
// Ends it with the signal (SIGKILL: as if it crashed) and waits for it.
void stopXServer(XServer* server, int signal);
