// On a display without a retrace wait (Xvfb) the OpenGL layer waits out the
// refresh period itself: frames arrive at about the display's refresh rate,
// and on a display faster than 60 Hz on every N-th retrace, N = round(rate /
// 60), so that the simulation, one step a frame, keeps its speed.
#include "tests/harness/program_run.h"

#include "app/shell.h"
#include "base/shell_values.h"
#include "physics/step.h"
#include "physics/world.h"
#include "render/renderer.h"
#include "settings/settings.h"

#include "platform/graphics/graphics_hooks.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <chrono>

namespace {

MessageResult procedure(WindowHandle window, unsigned message, MessageParam wParam,
                        MessageData lParam) {
    return defaultWindowProcedure(window, message, wParam, lParam);
}

int displayRefreshRate() {
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) {
        return mode.refresh_rate;
    }
    return 60; // what the layer assumes when the display does not say
}

// Frames per second of scene 6 in a small window through the whole layer,
// the display taken to refresh at refreshOverride Hz (0: its own rate).
double measuredFrameRate(int refreshOverride, int* retraces) {
    TiXmlDocument document(settingsFileName);
    EXPECT_EQ(loadSettings(document), nullptr);
    // A small window draws quickly, so that an unpaced loop would show.
    windowWidth = 400;
    windowHeight = 300;
    registerWindowClass({classRedrawOnResize, procedure, nullptr, "pacing"});
    mainWindow = createWindow(0, "pacing", "pacing", stylePopup, 0, 0, windowWidth, windowHeight);
    if (!mainWindow) {
        ADD_FAILURE() << "no display: run under xvfb-run";
        return 0;
    }
    showWindow(mainWindow, 1);
    setRefreshRateOverride(refreshOverride);
    initGame(); // graphics, background, sprites, scene 0
    *retraces = retracesPerPresent(currentGraphicsDevice());
    world.sceneNumber = 6;
    restartScene();

    for (int i = 0; i < 10; ++i) { // settles the cadence
        stepWorld();
        renderFrame();
    }
    constexpr int frames = 60;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        stepWorld();
        renderFrame();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    releaseGraphics();
    destroyWindow(mainWindow);
    setRefreshRateOverride(0);
    return frames / seconds;
}

TEST(Pacing, FramesArriveAtAboutTheRefreshRate) {
    ASSERT_TRUE(enterDefaultAssets());
    int retraces = 0;
    const double rate = measuredFrameRate(0, &retraces);
    const int refresh = displayRefreshRate();
    EXPECT_EQ(retraces, std::max(1, (refresh + 30) / 60));
    EXPECT_GT(rate, refresh / retraces * 0.5) << "frames per second";
    EXPECT_LT(rate, refresh / retraces * 1.25) << "frames per second: the loop outruns the display";
}

// A 144 Hz display: every second retrace, 72 frames a second, not 144.
TEST(Pacing, AFastDisplayPresentsOnEverySecondRetrace) {
    ASSERT_TRUE(enterDefaultAssets());
    int retraces = 0;
    const double rate = measuredFrameRate(144, &retraces);
    EXPECT_EQ(retraces, 2);
    EXPECT_GT(rate, 72 * 0.3) << "frames per second"; // a busy machine draws slower
    EXPECT_LT(rate, 72 * 1.25) << "frames per second: presented on every retrace";
}

} // namespace
