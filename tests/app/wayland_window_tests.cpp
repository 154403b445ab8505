// The SDL window layer on a real Wayland compositor (weston nested in Xvfb,
// started by under_weston.sh). The program draws nothing before it is
// activated, and a compositor neither shows nor focuses a surface that has
// never presented a picture: the window must show (black) on its own. Keys go
// to weston's X window, which passes them on to the focused surface.

#include "app/shell.h"
#include "base/fatal_error.h"
#include "base/shell_values.h"
#include "physics/world.h"
#include "platform/window/window_hooks.h"
#include "settings/settings.h"
#include "tests/app/subsystem_probes.h"
#include "tests/app/x_client.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

enum class Phase { waitActive, waitScene, waitEnd };

struct WestonDrive {
    XClient* x = nullptr;
    unsigned long westonWindow = 0;
    Phase phase = Phase::waitActive;
    int framesBeforeActive = -1;
    std::uint32_t deadline = 0;
};
WestonDrive* drive = nullptr;

void onIdle() {
    WestonDrive& d = *drive;
    if (SDL_TICKS_PASSED(SDL_GetTicks(), d.deadline) && d.phase != Phase::waitEnd) {
        ADD_FAILURE() << "stuck in phase " << static_cast<int>(d.phase)
                      << (appActive ? "" : ": the window never got the keyboard");
        d.phase = Phase::waitEnd;
        destroyWindow(mainWindow);
        return;
    }
    switch (d.phase) {
    case Phase::waitActive:
        if (appActive) {
            d.framesBeforeActive = probes.framesRendered;
            sendKey(d.x, d.westonWindow, "BackSpace");
            d.phase = Phase::waitScene;
        }
        break;
    case Phase::waitScene:
        if (world.sceneNumber == 1) {
            sendKey(d.x, d.westonWindow, "Escape");
            d.phase = Phase::waitEnd;
        }
        break;
    case Phase::waitEnd:
        break;
    }
}

// A program that is never activated blocks in SDL for good; a nudge now and
// then lets the idle check see the deadline pass.
struct Nudger {
    std::atomic<bool> done{false};
    std::thread thread{[this] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            SDL_Event event{};
            event.type = SDL_USEREVENT;
            SDL_PushEvent(&event);
        }
    }};
    ~Nudger() {
        done = true;
        thread.join();
    }
};

} // namespace

TEST(RealWayland, WindowShowsTakesTheKeyboardAndAnswersKeys) {
    const char* xDisplay = std::getenv("VERLET_WESTON_X_DISPLAY");
    if (!xDisplay || !std::getenv("WAYLAND_DISPLAY")) {
        GTEST_SKIP() << "runs under under_weston.sh";
    }
    char folder[] = "/tmp/verlet-wayland-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    ASSERT_EQ(chdir(folder), 0);
    std::ofstream(settingsFileName)
        << settingsWith("<game name='Verlet Wayland'/><renderer width='640' height='480'/>");
    writeSubsystemSounds(folder);
    resetSubsystemProbes();
    setenv("SDL_VIDEODRIVER", "wayland", 1);

    WestonDrive state;
    state.x = openXClient(xDisplay);
    ASSERT_NE(state.x, nullptr);
    state.westonWindow = firstTopLevelWindow(state.x);
    ASSERT_NE(state.westonWindow, 0u) << "weston's window";
    state.deadline = SDL_GetTicks() + 20000;
    drive = &state;
    setIdleHook(onIdle);

    int code = -1;
    {
        Nudger nudger;
        code = runProgram(1);
    }
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "wayland");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(state.phase, Phase::waitEnd);
    EXPECT_EQ(state.framesBeforeActive, 0) << "frames ran before activation";
    EXPECT_EQ(world.sceneNumber, 1);
    EXPECT_EQ(errorFlag, 0);
    closeXClient(state.x);
    std::filesystem::remove_all(folder);
}
