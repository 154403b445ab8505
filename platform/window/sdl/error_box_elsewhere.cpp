/*
 * Hands the text to an outside program as an argument, kdialog first and notify-send only when
 * that fails, and writes a hint to standard error when neither ended with 0.
 */
#include "platform/window/sdl/error_box_elsewhere.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>

extern char** environ;

namespace {

// Runs argv[0] found through PATH and waits for it; true when it ran and
// ended with 0.
bool runToEnd(const char* const* argv) {
    pid_t child = 0;
    // No shell parses the arguments, so quotes and spaces in the text need no escaping.
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) !=
        0) {
        return false;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    // A program that could not be started may show only here, as exit status 127; one killed by a
    // signal counts as failed too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

bool showErrorTextElsewhere(const char* text, const char* sdlError) {
    const char* const dialog[] = {"kdialog", "--title", "Error", "--error", text, nullptr};
    const char* const notification[] = {
        "notify-send", "--urgency=critical", "--app-name=verlet-demo", "Error", text, nullptr};
    if (runToEnd(dialog) || runToEnd(notification)) {
        return true;
    }
    std::fprintf(stderr,
                 "(No error box could be shown: %s. On Wayland the box needs zenity; kdialog or "
                 "notify-send would show the text too.)\n",
                 sdlError && *sdlError ? sdlError : "the window system showed none");
    std::fflush(stderr);
    return false;
}
