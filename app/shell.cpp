// Start-up, the message loop and the frame, scene restarts, shutdown, and the
// one way a fatal error is reported.

#include "app/shell.h"

#include "app/main_window.h"
#include "app/session.h"
#include "app/sound_start.h"
#include "base/fatal_error.h"
#include "base/shell_values.h"
#include "physics/step.h"
#include "platform/clock.h"
#include "render/renderer.h"
#include "render/sprites.h"
#include "scenes/scenes.h"
#include "settings/settings.h"
#include "sound/sound_bank.h"

#include <cstdio>

int appActive;
std::uint32_t startTime;

namespace {

void loadSettingsFile() {
    if (const char* message = loadSettings(settingsDocument)) {
        noteErrorDetail("%s", settingsProblem());
        fatalError("%s", message);
    }
}

// Messages always go first; a frame runs only when none waits. While another
// application is active the loop blocks, so the simulation stands still.
int runMessageLoop() {
    Message message{};
    for (;;) {
        if (peekMessage(&message)) {
            if (getMessage(&message) == 0) {
                return static_cast<int>(message.wParam);
            }
            translateMessage(&message);
            dispatchMessage(&message);
        } else if (appActive) {
            runFrame();
        } else {
            waitMessage();
        }
    }
}

} // namespace

int runProgram(int showCommand) {
    showCursor(false); // shown again when the graphics are released
    return gameMain(showCommand);
}

int gameMain(int showCommand) {
    setFatalErrorHandler(endWithFatalError);
    loadSettingsFile();
    readWindowSettings();
    if (const char* message = checkWindowSize()) {
        noteErrorDetail("%s", settingsProblem());
        fatalError("%s", message);
    }
    if (const std::string refused = startSession(); !refused.empty()) {
        std::fprintf(stderr, "%s\n", refused.c_str());
        return 1;
    }
    setDisplayLostHandler(endWithLostDisplay);
    mainWindow = createMainWindow(showCommand);
    if (!mainWindow) {
        std::fprintf(stderr, "Cannot create the main window: %s.\n", windowFailureReason());
        if (const char* detail = windowFailureDetail(); *detail) {
            std::fprintf(stderr, "%s\n", detail);
        }
        return 1;
    }
    startTime = clockMilliseconds();
    initGame();
    // The sound bank comes after the first frame (runFrame).
    const int exitCode = runMessageLoop();
    if (soundStackLeftRunning()) {
        exitProcess(exitCode); // the exit list would wait on the stuck sound stack
    }
    return exitCode;
}

void initGame() {
    createGraphicsDevice();
    loadBackground();
    loadSprite(spriteTable, ballKind, "ball");
    loadSprite(spriteTable, woodCircleKind, "woodcircle");
    loadSprite(spriteTable, springKind, "spring");
    loadSprite(spriteTable, stickKind, "stick");
    restartScene();
}

void runFrame() {
    if (!playKeysBeforeFrame()) {
        destroyWindow(mainWindow); // a replay that has shown all its frames ends as Escape ends
        return;
    }
    ++framesRun;
    // A 32-bit subtraction: the clock may wrap between start-up and now.
    elapsedMs = static_cast<std::int32_t>(clockMilliseconds() - startTime);
    takeReadySound();  // the sound bank, once its device is open and its sounds loaded
    clearSoundGates(); // from here on each sound row may start once in this frame
    stepWorld();       // bodies, constraint passes, visuals, stick angles
    playHitSounds();
    renderFrame();
    // Opening the sound device takes a while and shows nothing, so it waits
    // until the first picture is on the screen. It comes after the first
    // scene, so that nothing asks for a sound while that is built.
    startSound();
}

// Every request of the step, in the order of its hits, before anything is
// drawn: the gates see what they saw when the step asked for each sound itself.
void playHitSounds() {
    for (int i = 0; i < world.hits.count; ++i) {
        playSound(world.hits.rows[i]);
    }
}

void restartScene() {
    resetWorld();
    buildScene();
}

// Sound and graphics are gone before the box shows, and the box is closed
// before the quit message ends the loop.
void shutdownGame() {
    endSession(); // first: nothing after it may keep the recording from its end line
    releaseSoundBank();
    releaseGraphics();
    if (errorFlag) {
        showErrorBox(errorText, errorDetail);
    }
    postQuitMessage(0);
}

// Without the window system nothing graphic can be released (it would ask the
// dead connection) and no box can show; the sound device is still closed.
void endWithLostDisplay() {
    endSession();
    releaseSoundBank();
    std::fputs("Lost the connection to the display.\n", stderr);
    exitProcess(1);
}

void endWithFatalError(const char* text) {
    if (mainWindow) {
        destroyWindow(mainWindow); // its shutdown shows the box
    } else {
        showErrorBox(text, errorDetail);
    }
    exitProcess(1);
}
