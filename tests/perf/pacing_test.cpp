// On a display without a retrace wait (Xvfb) the OpenGL layer waits out the
// refresh period itself: frames arrive at about the display's refresh rate.
#include "tests/harness/program_run.h"

#include "app/shell.h"
#include "base/shell_values.h"
#include "physics/step.h"
#include "physics/world.h"
#include "render/renderer.h"
#include "settings/settings.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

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

TEST(Pacing, FramesArriveAtAboutTheRefreshRate) {
    ASSERT_TRUE(enterDefaultAssets());
    TiXmlDocument document(settingsFileName);
    ASSERT_EQ(loadSettings(document), nullptr);
    // A small window draws quickly, so that an unpaced loop would show.
    windowWidth = 400;
    windowHeight = 300;
    registerWindowClass({classRedrawOnResize, procedure, nullptr, "pacing"});
    mainWindow = createWindow(0, "pacing", "pacing", stylePopup, 0, 0, windowWidth, windowHeight);
    ASSERT_NE(mainWindow, nullptr) << "no display: run under xvfb-run";
    showWindow(mainWindow, 1);
    initGame(); // graphics, background, sprites, scene 0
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
    const double rate = frames / seconds;
    const int refresh = displayRefreshRate();
    EXPECT_GT(rate, refresh * 0.5) << "frames per second";
    EXPECT_LT(rate, refresh * 1.25) << "frames per second: the loop outruns the display";
    releaseGraphics();
    destroyWindow(mainWindow);
}

} // namespace
