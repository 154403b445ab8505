/*
 * Drives the whole program from a queue of steps. run loads the queue and starts the program with
 * onIdle as its hook; onIdle then takes steps off the front until one of them needs the program to
 * go on by itself. Progress in frames is read from probes.framesRendered, which the present hook
 * raises. A script that can no longer move ends in a ScriptedStall, which run turns into a test
 * failure and the code -1.
 */
#include "tests/app/shell_run.h"

#include "app/shell.h"
#include "base/fatal_error.h"
#include "base/shell_values.h"
#include "physics/world.h"
#include "platform/clock_manual.h"
#include "platform/window/window_hooks.h"
#include "platform/window/window_scripted.h"
#include "settings/settings.h"
#include "sound/sound_bank.h"
#include "tests/app/subsystem_probes.h"
#include "tests/harness/program_run.h"
#include "tests/harness/scratch_folder.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

std::deque<Step> script;

// The queue is empty: carry out the script up to the next message to post or
// the next frames to wait for.
void onIdle() {
    while (!script.empty()) {
        Step& step = script.front();
        switch (step.kind) {
        case Step::post:
            postMessage(mainWindow, step.message, step.wParam, 0);
            script.pop_front();
            if (!script.empty() && script.front().kind == Step::post) {
                continue; // posted together, dispatched with no frame between them
            }
            return;
        case Step::frames:
            // The target is fixed when the step first reaches the front, so frames run earlier
            // don't count: with 3 frames rendered and a count of 2 it becomes 5, and later calls
            // compare against that 5.
            if (step.target < 0) {
                step.target = probes.framesRendered + step.count;
            }
            if (probes.framesRendered < step.target) {
                if (scriptedWaiting()) {
                    throw ScriptedStall{}; // inactive: those frames will never come
                }
                return;
            }
            script.pop_front();
            continue;
        case Step::call: {
            // Taken off first: the action may end the program (and not return).
            const std::function<void()> action = std::move(step.action);
            script.pop_front();
            action();
            continue;
        }
        case Step::yield:
            script.pop_front();
            // Returns with nothing posted and the step already gone, so the next idle call starts
            // at the step behind it.
            return;
        }
    }
    throw ScriptedStall{}; // the script is done, yet the program goes on
}

} // namespace

Step postKey(unsigned virtualKey) {
    return postMessageStep(messageKeyDown, virtualKey);
}
Step postMessageStep(unsigned message, MessageParam wParam) {
    Step step;
    step.kind = Step::post;
    step.message = message;
    step.wParam = wParam;
    return step;
}
Step activate(bool active) {
    return postMessageStep(messageActivateApp, active ? 1 : 0);
}
Step framesRun(int count) {
    Step step;
    step.kind = Step::frames;
    step.count = count;
    return step;
}
Step then(std::function<void()> fn) {
    Step step;
    step.kind = Step::call;
    step.action = std::move(fn);
    return step;
}
Step yieldOnce() {
    Step step;
    step.kind = Step::yield;
    return step;
}

// Gives four floats per body in list order, so two snapshots compare equal only if the bodies kept
// their order too. Without a body list the result is empty.
std::vector<float> bodySnapshot() {
    std::vector<float> values;
    for (int i = 0; world.bodyList && i < world.bodyList->count; ++i) {
        const Body* body = world.bodyList->entries[i];
        values.insert(values.end(), {body->x, body->y, body->prevX, body->prevY});
    }
    return values;
}

void ShellRun::SetUp() {
    previousFolder = std::filesystem::current_path().string();
    folder = makeScratchFolder("verlet-shell-");
    // Entered before the settings are written, because writeSettings and removeSettings use the
    // bare file name and so act on the current folder.
    std::filesystem::current_path(folder);
    writeSettings(plainSettings);
    writeSubsystemSounds(folder);

    resetScriptedWindow();
    resetSubsystemProbes();
    // Must follow resetSubsystemProbes, which sets the pointer back to null; the backends' lines
    // would otherwise go to ownLog and be missing from logOf.
    probes.record = recordCall;
    setManualClock(0);
    mainWindow = nullptr;
    appActive = 0;
    errorFlag = 0;
    errorText[0] = '\0';
    setFatalErrorHandler(endWithFatalError); // as gameMain does first, for direct calls
    startTime = 0;
    soundBank = nullptr;
    windowTitle[0] = '\0';
    windowWidth = 0;
    windowHeight = 0;
    settingsRoot = nullptr;
    world.sceneNumber = 0;
    resetWorld();
}

void ShellRun::TearDown() {
    script.clear();
    // With an error code these calls report failure instead of throwing out of the teardown. The
    // scratch folder is deleted only after the process has left it.
    std::error_code error;
    std::filesystem::current_path(previousFolder, error);
    if (!error) {
        std::filesystem::remove_all(folder, error);
    }
}

void ShellRun::writeSettings(const std::string& text) {
    std::ofstream(settingsFileName) << text;
}

void ShellRun::removeSettings() {
    std::remove(settingsFileName);
}

int ShellRun::run(std::vector<Step> steps) {
    script.assign(steps.begin(), steps.end());
    // Stays -1 if the stall is thrown, which no test here expects as an exit code.
    int code = -1;
    try {
        code = runGameMain(onIdle);
    } catch (const ScriptedStall&) {
        ADD_FAILURE() << "the program waits for a message the script never posts";
    }
    EXPECT_TRUE(script.empty()) << script.size() << " steps of the script were never reached";
    return code;
}

std::vector<std::string> ShellRun::logOf(const std::vector<std::string>& names) const {
    std::vector<std::string> kept;
    for (const std::string& line : scriptedLog()) {
        for (const std::string& name : names) {
            // Matches by prefix, so "quit" keeps "quit 0". The break keeps a line once even when
            // two names fit it, as "graphics release" and "graphics releaseDevice" do.
            if (line.compare(0, name.size(), name) == 0) {
                kept.push_back(line);
                break;
            }
        }
    }
    return kept;
}
