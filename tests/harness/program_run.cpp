#include "tests/harness/program_run.h"

#include "app/shell.h"
#include "base/shell_values.h"
#include "platform/window/window_hooks.h"
#include "platform/window/window_scripted.h"
#include "render/sprites.h"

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

// Each run starts with the sprite table a new process has. A run that ended
// without releasing its graphics (a lost display releases none) leaves records
// naming objects the recording backends have forgotten since, and a later run
// whose start-up stops before it fills those slots would release them.
void forgetEarlierSprites() {
    for (Sprite*& sprite : spriteTable.slots) {
        delete sprite;
        sprite = nullptr;
    }
}

} // namespace

int runGameMain(const std::function<void()>& onIdle) {
    idle = onIdle;
    closing = false;
    IdleHookForRun hook;
    forgetEarlierSprites();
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
