// The real SDL window and OpenGL layer on a display without a retrace wait
// (Xvfb), its refresh rate overridden from a table: the simulation, one step
// a frame, runs 60 steps a second at every rate, from the first frame on.
#include "tests/harness/program_run.h"

#include "app/shell.h"
#include "base/shell_values.h"
#include "physics/step.h"
#include "physics/world.h"
#include "render/renderer.h"
#include "settings/settings.h"

#include "platform/graphics/graphics_hooks.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

MessageResult procedure(WindowHandle window, unsigned message, MessageParam wParam,
                        MessageData lParam) {
    return defaultWindowProcedure(window, message, wParam, lParam);
}

// Seconds from the first present at which each later frame ran, over `seconds`, in
// scene 6 in a small window, the display taken to refresh at `hertz` (0: its
// own rate).
std::vector<double> frameTimes(double hertz, double seconds) {
    std::vector<double> times;
    TiXmlDocument document(settingsFileName);
    EXPECT_EQ(loadSettings(document), nullptr);
    // A small window draws quickly, so that an unpaced loop would show, and
    // the table's rates can run side by side.
    windowWidth = 160;
    windowHeight = 120;
    registerWindowClass({classRedrawOnResize, procedure, nullptr, "pacing"});
    mainWindow = createWindow(0, "pacing", "pacing", stylePopup, 0, 0, windowWidth, windowHeight);
    if (!mainWindow) {
        ADD_FAILURE() << "no display: run under xvfb-run";
        return times;
    }
    showWindow(mainWindow, 1);
    setRefreshRateOverride(hertz);
    initGame(); // graphics, background, sprites, scene 0
    if (hertz > 0) {
        EXPECT_DOUBLE_EQ(pacedRefreshRate(currentGraphicsDevice()), hertz);
    }
    world.sceneNumber = 6;
    restartScene();
    // The first frame compiles the shaders it draws with and makes the
    // textures: the schedule starts at its present.
    stepWorld();
    renderFrame();
    const auto start = std::chrono::steady_clock::now();
    for (double now = 0; now < seconds;) {
        times.push_back(now);
        stepWorld();
        renderFrame();
        now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    releaseGraphics();
    destroyWindow(mainWindow);
    setRefreshRateOverride(0);
    return times;
}

int framesBefore(const std::vector<double>& times, double seconds) {
    int count = 0;
    for (double t : times) {
        count += t < seconds ? 1 : 0;
    }
    return count;
}

// The rate to test comes from VERLET_PACING_HZ (one ctest entry per rate, run
// side by side); 0 or unset: the display's own.
TEST(Pacing, SixtyStepsASecondAtTheDisplaysRate) {
    ASSERT_TRUE(enterDefaultAssets());
    const char* given = std::getenv("VERLET_PACING_HZ");
    const double hertz = given ? std::atof(given) : 0;
    const std::vector<double> times = frameTimes(hertz, 10.0);
    const int tenSeconds = framesBefore(times, 10.0);
    const int firstSecond = framesBefore(times, 1.0);
    double longestGap = 0;
    for (std::size_t i = 1; i < times.size(); ++i) {
        longestGap = std::max(longestGap, times[i] - times[i - 1]);
    }
    // The longest gap shows a machine too busy to keep up.
    std::printf(
        "%g Hz: %.2f steps a second over 10 s, %d in the first second, longest gap %.0f ms\n",
        hertz, tenSeconds / 10.0, firstSecond, longestGap * 1000);
    EXPECT_NEAR(tenSeconds, 600, 6) << "steps in 10 s at " << hertz << " Hz";
    EXPECT_NEAR(firstSecond, 60, 3) << "steps in the first second at " << hertz << " Hz";
}

} // namespace
