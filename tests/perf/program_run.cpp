/*
 * Runs gameMain with a test's callback behind the idle hook and turns a ScriptedExit into an
 * ordinary exit code. closeProgram sets the shared closing flag, which silences the callback until
 * the next runProgram.
 */
#include "tests/perf/program_run.h"

#include "app/shell.h"
#include "platform/window_control.h"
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

} // namespace

bool enterDefaultAssets() {
    return chdir(VERLET_ASSETS_DIR) == 0;
}

int runProgram(const std::function<void()>& onIdle) {
    idle = onIdle;
    // Cleared here because an earlier closeProgram leaves it set.
    closing = false;
    setIdleHook(callIdle);
    int code = -1;
    try {
        code = gameMain(1);
    } catch (const ScriptedExit& exit) {
        code = exit.code;
    }
    setIdleHook(nullptr);
    return code;
}

void closeProgram() {
    closing = true;
    postMessage(mainWindow, messageClose, 0, 0);
}
