/*
 * Runs Xvfb as a child process and learns its display number through a pipe inherited as
 * descriptor 3. An empty display tells the caller that the start failed; otherwise the caller ends
 * the server with stopXServer, which also reaps the child.
 */
#include "tests/app/x_server.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

XServer startXServer(int width, int height, int depth) {
    XServer server;
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        return server;
    }
    const std::string screen =
        std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(ready[1], 3); // dup2 clears close-on-exec on the copy
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten",
               "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Without this the parent would hold the pipe open itself, and a server that exits early would
    // not end the read loop by end of file.
    close(ready[1]);
    // The server writes its display number once it takes connections.
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    char c = 0;
    while (poll(&wait, 1, 20000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(ready[0]);
    server.pid = pid;
    if (number.empty()) {
        stopXServer(&server, SIGKILL);
        return server;
    }
    server.display = ":" + number;
    return server;
}

void stopXServer(XServer* server, int signal) {
    // A failed fork leaves pid at -1, and kill with -1 would signal every process it may.
    if (server->pid > 0) {
        kill(server->pid, signal);
        // A server slow to go on a busy machine is not waited for without end.
        for (int i = 0; i < 500 && waitpid(server->pid, nullptr, WNOHANG) == 0; ++i) {
            usleep(10000);
        }
        if (kill(server->pid, 0) == 0) {
            kill(server->pid, SIGKILL);
            waitpid(server->pid, nullptr, 0);
        }
    }
    server->pid = -1;
}
