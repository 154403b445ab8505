#include "tests/harness/program_run.h"

#include "app/shell.h"
#include "base/shell_values.h"
#include "platform/window_hooks.h"
#include "platform/window_scripted.h"

#include <unistd.h>

namespace {

std::function<void()> idle;
bool closing = false;

void callIdle() {
    if (!closing) {
        idle();
    }
}

// The hook goes with the run, also when a stall leaves it through an exception.
struct IdleHookForRun {
    IdleHookForRun() { setIdleHook(callIdle); }
    ~IdleHookForRun() { setIdleHook(nullptr); }
};

} // namespace

int runGameMain(const std::function<void()>& onIdle) {
    idle = onIdle;
    closing = false;
    IdleHookForRun hook;
    try {
        return gameMain(1);
    } catch (const ScriptedExit& exit) {
        return exit.code;
    }
}

void closeProgram() {
    closing = true;
    postMessage(mainWindow, messageClose, 0, 0);
}

bool enterDefaultAssets() {
    return chdir(VERLET_ASSETS_DIR) == 0;
}
