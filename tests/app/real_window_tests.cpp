// The SDL window layer for real. RealX runs the whole program on an X server
// (Xvfb) and drives it with events sent through that server from a second
// connection; the others run where there is no display at all.

#include "app/main_window.h"
#include "app/shell.h"
#include "base/fatal_error.h"
#include "base/shell_values.h"
#include "physics/world.h"
#include "platform/window/sdl/sdl_keys.h"
#include "platform/window/sdl/window_sdl.h"
#include "platform/window/window_hooks.h"
#include "settings/settings.h"
#include "tests/app/subsystem_probes.h"

#include "tests/app/x_client.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

void enterFolderWithSettings() {
    char pattern[] = "/tmp/verlet-shell-sdl-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    ASSERT_EQ(chdir(pattern), 0);
    std::ofstream(settingsFileName)
        << settingsWith("<game name='Verlet X'/><renderer width='800' height='600'/>");
    writeSubsystemSounds(pattern);
    resetSubsystemProbes();
}

enum class Phase { start, waitActive, waitScene, waitInactive, waitActiveAgain, waitEnd };

struct Drive {
    XClient* x = openXClient();
    unsigned long window = 0;
    Phase phase = Phase::start;
    int framesWhenInactive = -1;
    int framesSeenInactive = -1;
    std::thread refocus;
    std::uint32_t deadline = 0;
};
Drive* drive = nullptr;

// The program's queue ran dry: move the script on, one phase at a time.
void onIdle() {
    Drive& d = *drive;
    if (SDL_TICKS_PASSED(SDL_GetTicks(), d.deadline) && d.phase != Phase::waitEnd) {
        ADD_FAILURE() << "stuck in phase " << static_cast<int>(d.phase);
        d.phase = Phase::waitEnd;
        sendClose(d.x, d.window);
    }
    switch (d.phase) {
    case Phase::start: {
        SDL_Window* sdl = sdlWindowOf(mainWindow);
        ASSERT_NE(sdl, nullptr);
        int width = 0, height = 0, left = 0, top = 0;
        SDL_GetWindowSize(sdl, &width, &height);
        SDL_GetWindowPosition(sdl, &left, &top);
        EXPECT_EQ(screenWidth(), 1280);
        EXPECT_EQ(screenHeight(), 1024);
        EXPECT_EQ(width, 810); // the client area the frame model gives for 800 × 600
        EXPECT_EQ(height, 630);
        EXPECT_EQ(left, (1280 - 800) / 2 + 3); // outer corner + dialog frame
        EXPECT_EQ(top, (1024 - 600) / 2 + 26); // + caption
        d.window = x11WindowOf(sdl);
        ASSERT_NE(d.window, 0u);
        d.phase = Phase::waitActive; // the focus given at start-up arrives as activation
        break;
    }
    case Phase::waitActive:
        if (appActive && probes.framesRendered >= 2) {
            sendKey(d.x, d.window, "BackSpace");
            d.phase = Phase::waitScene;
        }
        break;
    case Phase::waitScene:
        if (world.sceneNumber == 1) {
            giveFocus(d.x, 0); // another application takes the keyboard
            d.phase = Phase::waitInactive;
        }
        break;
    case Phase::waitInactive:
        if (!appActive) {
            // The loop now blocks in SDL; give the focus back from outside later.
            d.framesWhenInactive = probes.framesRendered;
            d.refocus = std::thread([window = d.window] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                XClient* other = openXClient();
                giveFocus(other, window);
                closeXClient(other);
            });
            d.phase = Phase::waitActiveAgain;
        }
        break;
    case Phase::waitActiveAgain:
        if (appActive) {
            d.framesSeenInactive = probes.framesRendered - d.framesWhenInactive;
            sendClose(d.x, d.window);
            d.phase = Phase::waitEnd;
        }
        break;
    case Phase::waitEnd:
        break;
    }
}

// Even when the tests run on a desktop, these children see no display, so no
// real box can ever appear.
void forgetDisplays() {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
}

[[noreturn]] void runOnTheDisplaysGiven(const char* driver);

// Without a runtime folder no Wayland socket can be found either.
[[noreturn]] void runWithVideoDriver(const char* driver) {
    forgetDisplays();
    unsetenv("XDG_RUNTIME_DIR");
    runOnTheDisplaysGiven(driver);
}

// The weston the test runs under has no seat; SDL's Wayland start-up would
// crash on it.
[[noreturn]] void runOnTheDisplaysGiven(const char* driver) {
    enterFolderWithSettings();
    if (*driver) {
        setenv("SDL_VIDEODRIVER", driver, 1);
    }
    std::exit(runProgram(1));
}

// 320 × 200 gives a client area of 330 × 230 by the frame model.
[[noreturn]] void createOffscreenWindow() {
    forgetDisplays();
    windowWidth = 320;
    windowHeight = 200;
    useOffscreenVideo();
    WindowHandle window = createMainWindow(1);
    int width = 0, height = 0;
    clientSize(window, &width, &height);
    std::exit(sdlWindowOf(window) && width == 330 && height == 230 ? 0 : 3);
}

[[noreturn]] void showTwoErrors() {
    forgetDisplays();
    showErrorBox("Cannot load sprite \"ball\".\n");
    showErrorBox("Texture file a.png not found");
    exitProcess(1);
}

} // namespace

TEST(RealX, ProgramRunsOnARealWindowDrivenThroughTheXServer) {
    enterFolderWithSettings();
    Drive state;
    ASSERT_NE(state.x, nullptr) << "no X server";
    state.deadline = SDL_GetTicks() + 20000;
    drive = &state;
    setIdleHook(onIdle);

    const int code = runProgram(1);
    if (state.refocus.joinable()) {
        state.refocus.join();
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(state.phase, Phase::waitEnd);
    EXPECT_EQ(world.sceneNumber, 1);
    EXPECT_EQ(state.framesSeenInactive, 0) << "frames ran while another client had the focus";
    EXPECT_EQ(std::count(probes.ownLog.begin(), probes.ownLog.end(), "graphics releaseDevice"), 1);
    EXPECT_EQ(sdlWindowOf(mainWindow), nullptr) << "the close destroyed the window";
    EXPECT_EQ(errorFlag, 0);
    closeXClient(state.x);
}

TEST(NoDisplay, ProgramSaysSoAndEndsWithCodeOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* driver : {"", "offscreen", "dummy", "wayland", "x11,wayland"}) {
        SCOPED_TRACE(driver);
        // The line after it says what was tried; the cases' own words are
        // checked on a real display (display_loss_tests).
        EXPECT_EXIT(runWithVideoDriver(driver), testing::ExitedWithCode(1),
                    "^Cannot create the main window: no display\\.\n[^\n]+\n$");
    }
}

TEST(WaylandWithoutSeat, CountsAsNoDisplay) {
    if (!std::getenv("WAYLAND_DISPLAY")) {
        GTEST_SKIP() << "runs under under_weston.sh --headless";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* driver : {"", "wayland"}) {
        SCOPED_TRACE(driver);
        EXPECT_EXIT(
            runOnTheDisplaysGiven(driver), testing::ExitedWithCode(1),
            "^Cannot create the main window: no display\\.\n"
            "[^\n]*the Wayland compositor at wayland-test has no seat \\(no keyboard\\)[^\n]*\n$");
    }
}

TEST(NoDisplay, OffscreenVideoOnPurposeGivesAWindow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(createOffscreenWindow(), testing::ExitedWithCode(0), "");
}

TEST(NoDisplay, ErrorTextGoesToStandardErrorWhereNoBoxCanShow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(showTwoErrors(), testing::ExitedWithCode(1),
                "^Cannot load sprite \"ball\".\nTexture file a.png not found\n$");
}

TEST(WindowKeys, SdlKeysBecomeTheirVirtualKeyCodes) {
    const struct {
        SDL_Keycode key;
        unsigned code;
    } cases[] = {
        {SDLK_BACKSPACE, 8},
        {SDLK_RETURN, 13},
        {SDLK_KP_ENTER, 13},
        {SDLK_ESCAPE, 27},
        {SDLK_SPACE, 32},
        {SDLK_LEFT, 37},
        {SDLK_DOWN, 40},
        {SDLK_a, 'A'},
        {SDLK_z, 'Z'},
        {SDLK_7, '7'},
        {SDLK_F1, 112},
        {SDLK_F4, 115},
        {SDLK_CAPSLOCK, keyUnmapped},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(virtualKeyOf(c.key), c.code) << SDL_GetKeyName(c.key);
    }
}
