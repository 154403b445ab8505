// The Direct3D 9 graphics backend for real, under Wine: the renderer draws
// the shipped pictures into a window through it, and the back buffer is read
// back. A device made lost comes back through Reset with the same picture;
// the presents keep 60 frames a second at any refresh rate from the first
// frame on.
#include "tests/render/render_fixture.h"

#include "base/shell_values.h"
#include "physics/world.h"

#include "platform/graphics/d3d9/d3d9_hooks.h"
#include "platform/graphics/graphics_hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string assets = VERLET_ASSETS_DIR;

using Clock = std::chrono::steady_clock;

int presents = 0;
void countPresent(GraphicsDevice*) {
    ++presents;
}

class Direct3D9Test : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        registerWindowClass({0, defaultWindowProcedure, nullptr, "d3d9 test"});
    }

    // A frameless window of the configured size with the device, the
    // shipped background and two sprites, and a few bodies to draw.
    void SetUp() override {
        resetRenderState(width, height);
        window = createWindow(0, "d3d9 test", "d3d9 test", stylePopup, 0, 0, width, height);
        ASSERT_NE(window, nullptr);
        showWindow(window, 1);
        mainWindow = window;
        presents = 0;
        setPresentHook(countPresent);
        scriptedSettings.background = BackgroundLookup::found;
        scriptedSettings.backgroundPath = assets + "/background.png";
        scriptedSettings.spriteFiles["ball"] = assets + "/ball.png";
        scriptedSettings.spriteFiles["stick"] = assets + "/stick.png";
        applyScriptedSettings();
        createGraphicsDevice();
        ASSERT_EQ(currentGraphicsDevice(), renderer.device);
        loadBackground();
        loadSprite(spriteTable, 1, "ball");
        loadSprite(spriteTable, 4, "stick");
        body(0, 4, 100, 90, 0.6f, 0.5f);
        body(1, 1, 60, 60);
        body(2, 1, 150, 120, 0, 0.4f, 0.4f); // drawn from a smaller mipmap level
    }

    // The device made again with only a background, from this file.
    void restartWithBackground(const std::string& file) {
        releaseGraphics();
        renderer = Renderer{};
        resetRenderState(width, height);
        scriptedSettings.background = BackgroundLookup::found;
        scriptedSettings.backgroundPath = file;
        applyScriptedSettings();
        createGraphicsDevice();
        loadBackground();
    }

    void TearDown() override {
        if (renderer.device) {
            releaseGraphics();
            renderer = Renderer{};
        }
        if (window) {
            destroyWindow(window);
        }
        setPresentHook(nullptr);
        setPresentPacing(true);
        setRefreshRateOverride(0);
    }

    void body(int entry, int kind, float x, float y, float angle = 0, float scaleX = 1,
              float scaleY = 1) {
        Body* b = world.bodyList->entries[entry] = new Body{};
        ++world.bodyList->count;
        b->kind = kind;
        b->x = x;
        b->y = y;
        b->angle = angle;
        b->scaleX = scaleX;
        b->scaleY = scaleY;
    }

    std::vector<unsigned char> backBuffer() {
        int w = 0, h = 0;
        backBufferSize(renderer.device, &w, &h);
        std::vector<unsigned char> rgba(std::size_t(w) * std::size_t(h) * 4);
        EXPECT_TRUE(readBackBuffer(renderer.device, rgba.data(), w, h));
        return rgba;
    }

    // Seconds that frames take, one renderFrame each.
    double secondsFor(int frames) {
        const auto start = Clock::now();
        for (int i = 0; i < frames; ++i) {
            renderFrame();
        }
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    static constexpr int width = 256, height = 192;
    WindowHandle window = nullptr;
};

TEST_F(Direct3D9Test, TheBackBufferIsTheClientAreaAndHoldsThePicture) {
    setPresentPacing(false);
    int w = 0, h = 0;
    backBufferSize(renderer.device, &w, &h);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    renderFrame();
    EXPECT_EQ(presents, 1);
    std::vector<unsigned char> rgba = backBuffer();
    long lit = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        lit += rgba[i] + rgba[i + 1] + rgba[i + 2] > 0 ? 1 : 0;
    }
    EXPECT_EQ(lit, long(width) * height) << "the background covers every pixel";
}

// An uncompressed TGA of width x height whose pixel (x, y), top row first,
// is paint(x, y) as RGB, opaque.
std::string writeTga(const std::string& name, int w, int h, unsigned (*paint)(int x, int y)) {
    const std::string path = ::testing::TempDir() + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    const unsigned char header[18] = {0,
                                      0,
                                      2,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      (unsigned char)(w & 255),
                                      (unsigned char)(w >> 8),
                                      (unsigned char)(h & 255),
                                      (unsigned char)(h >> 8),
                                      32,
                                      0x28}; // top-left origin, alpha
    std::fwrite(header, 1, sizeof header, file);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const unsigned rgb = paint(x, y);
            const unsigned char bgra[4] = {(unsigned char)(rgb & 255), (unsigned char)(rgb >> 8),
                                           (unsigned char)(rgb >> 16), 255};
            std::fwrite(bgra, 1, 4, file);
        }
    }
    std::fclose(file);
    return path;
}

// Neighbouring pixels differ a lot in every channel, so that a picture
// drawn half a pixel off, which linear filtering blends with its
// neighbours, cannot pass for itself.
unsigned pixelPattern(int x, int y) {
    return (unsigned(x * 37) & 255) << 16 | (unsigned(y * 53) & 255) << 8 |
           unsigned((x + y) & 1) * 255;
}

// One unit is one pixel, and the background's texels land on the back
// buffer's pixels one for one, as they do through OpenGL: Direct3D 9's pixel
// centres sit half a pixel off OpenGL's, which the backend makes up for.
TEST_F(Direct3D9Test, TheBackgroundLandsOnThePixelsOneForOne) {
    setPresentPacing(false);
    restartWithBackground(writeTga("d3d9_pattern.tga", width, height, pixelPattern));
    renderFrame();
    const std::vector<unsigned char> rgba = backBuffer();
    int largest = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned expected = pixelPattern(x, y);
            const unsigned char* got = &rgba[(std::size_t(y) * width + x) * 4];
            for (int c = 0; c < 3; ++c) {
                const int want = int(expected >> (16 - 8 * c)) & 255;
                largest = std::max(largest, std::abs(int(got[c]) - want));
            }
        }
    }
    EXPECT_LE(largest, 2) << "the picture is not on the pixels it was drawn for";
}

// The device is lost for three frames: nothing is presented, every frame
// tries a reset, the fourth resets through Reset, and with the state applied
// again and the managed textures and buffers kept, the picture is the one
// drawn before the loss.
TEST_F(Direct3D9Test, ALostDeviceComesBackThroughResetWithTheSamePicture) {
    setPresentPacing(false);
    renderFrame();
    renderFrame();
    const std::vector<unsigned char> before = backBuffer();
    const int presentsBefore = presents;

    loseDeviceForTest(renderer.device, 3);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_NE(testCooperativeLevel(renderer.device), DeviceState::usable);
        renderFrame();
    }
    EXPECT_EQ(presents, presentsBefore) << "a lost device presented";
    EXPECT_EQ(resetsMade(renderer.device), 0);
    EXPECT_EQ(testCooperativeLevel(renderer.device), DeviceState::notReset);

    renderFrame();
    EXPECT_EQ(resetsMade(renderer.device), 1);
    EXPECT_EQ(testCooperativeLevel(renderer.device), DeviceState::usable);
    EXPECT_EQ(presents, presentsBefore + 1);
    EXPECT_NE(renderer.backBuffer, nullptr);
    const std::vector<unsigned char> after = backBuffer();
    ASSERT_EQ(after.size(), before.size());
    int largest = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        largest = std::max(largest, std::abs(int(after[i]) - int(before[i])));
    }
    EXPECT_EQ(largest, 0) << "the picture after the reset differs from the one before";
}

// Under Wine on a virtual X display presents do not wait for the retrace:
// the clock alone holds the frames to their due times, from the first on.
TEST_F(Direct3D9Test, TheFirstThirtyFramesComeNoFasterThanSixtyASecond) {
    const double seconds = secondsFor(30);
    EXPECT_GE(seconds, 29.0 / 60.0 * 0.98) << "30 frames in " << seconds << " s";
}

// Frames (simulation steps) a second for a display taken to run at each
// rate, over 60 frames: one a retrace at 55 to 65 Hz, else 60 whatever the
// rate; below 60 Hz some frames are not shown. Each frame waits for the next
// one's time at its end, so the frames after the first span whole periods.
TEST_F(Direct3D9Test, FramesKeepSixtyASecondAtAnyRefreshRate) {
    secondsFor(10); // the first frames of a process may come late
    struct Case {
        double refreshRate;
        double framesPerSecond;
    };
    const Case cases[] = {{50, 60}, {56, 56},  {60, 60},  {64, 64}, {75, 60},
                          {90, 60}, {120, 60}, {144, 60}, {240, 60}};
    for (const Case& c : cases) {
        setRefreshRateOverride(c.refreshRate);
        EXPECT_EQ(pacedRefreshRate(renderer.device), c.refreshRate);
        renderFrame(); // starts the schedule
        constexpr int frames = 60;
        const double rate = frames / secondsFor(frames);
        EXPECT_LE(rate, c.framesPerSecond * 1.05) << c.refreshRate << " Hz";
        EXPECT_GE(rate, c.framesPerSecond * 0.8) << c.refreshRate << " Hz"; // a busy machine
    }
}

} // namespace
