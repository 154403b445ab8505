// The OpenGL graphics backend for real, headless on SDL's offscreen driver:
// known pictures are rendered through the render code and the back buffer is
// read back. Comparisons allow a few levels for filtering and rounding.
#include "render_fixture.h"

#include "base/shell_values.h"
#include "physics/world.h"

#include "platform/graphics/graphics_hooks.h"
#include "platform/window/sdl/window_sdl.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Rgba {
    int r, g, b, a;
};
const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
const Rgba yellow{255, 255, 0, 255}, white{255, 255, 255, 255}, black{0, 0, 0, 255};

std::string describe(Rgba c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

// Writes a PNG whose pixel (x, y), top row first, is paint(x, y).
std::string writePicture(const std::string& name, int width, int height,
                         const std::function<Rgba(int, int)>& paint) {
    std::vector<unsigned char> pixels(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgba c = paint(x, y);
            unsigned char* p = &pixels[(std::size_t(y) * width + x) * 4];
            p[0] = (unsigned char)c.r;
            p[1] = (unsigned char)c.g;
            p[2] = (unsigned char)c.b;
            p[3] = (unsigned char)c.a;
        }
    }
    // Per process: ctest runs the tests of this file side by side.
    std::string path =
        ::testing::TempDir() + "gl_render_" + std::to_string(getpid()) + "_" + name + ".png";
    EXPECT_NE(stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4), 0);
    return path;
}

std::function<Rgba(int, int)> solid(Rgba colour) {
    return [colour](int, int) { return colour; };
}

class OffscreenVideo : public ::testing::Environment {
  public:
    void SetUp() override {
        // The pictures are tiny; one rasteriser thread starts faster than many.
        setenv("LP_NUM_THREADS", "1", 0);
        useOffscreenVideo();
        ASSERT_TRUE(registerWindowClass({0, defaultWindowProcedure, nullptr, "render test"}));
    }
};
const auto* const offscreenVideo = ::testing::AddGlobalTestEnvironment(new OffscreenVideo);

int presents = 0;
void countPresent(GraphicsDevice*) {
    ++presents;
}

class GlRenderTest : public ::testing::Test {
  protected:
    void TearDown() override { close(); }

    // A window whose client area is exactly the configured size, so that one
    // unit is one pixel, with the device and the background made on it.
    void open(int width, int height, const std::string& background) {
        close();
        resetRenderState(width, height);
        // A popup has no frame: its client area is the whole window.
        window = createWindow(0, "render test", "render test", stylePopup, 0, 0, width, height);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        int clientWidth = 0, clientHeight = 0;
        clientSize(window, &clientWidth, &clientHeight);
        ASSERT_EQ(clientWidth, width);
        ASSERT_EQ(clientHeight, height);
        mainWindow = window;
        setPresentPacing(false);
        createGraphicsDevice();
        ASSERT_EQ(currentGraphicsDevice(), renderer.device);
        if (!background.empty()) {
            scriptedSettings.background = BackgroundLookup::found;
            scriptedSettings.backgroundPath = background;
        }
        applyScriptedSettings();
        loadBackground();
    }

    void close() {
        if (renderer.device) {
            releaseGraphics();
            renderer = Renderer{};
        }
        if (window) {
            destroyWindow(window);
            window = nullptr;
        }
        setPresentHook(nullptr);
        setPresentPacing(true);
    }

    void sprite(int slot, const char* name, const std::string& file) {
        scriptedSettings.spriteFiles[name] = file;
        applyScriptedSettings();
        loadSprite(spriteTable, slot, name);
    }

    Body* body(int entry, int kind, float x, float y, float angle = 0, float scaleX = 1,
               float scaleY = 1) {
        Body* b = world.bodyList->entries[entry];
        if (!b) {
            b = world.bodyList->entries[entry] = new Body;
            ++world.bodyList->count;
        }
        *b = Body{};
        b->kind = kind;
        b->x = x;
        b->y = y;
        b->angle = angle;
        b->scaleX = scaleX;
        b->scaleY = scaleY;
        return b;
    }

    void frame() {
        renderFrame();
        int width = 0, height = 0;
        backBufferSize(currentGraphicsDevice(), &width, &height);
        ASSERT_EQ(width, windowWidth);
        ASSERT_EQ(height, windowHeight);
        pixels.assign(std::size_t(width) * height * 4, 0);
        ASSERT_TRUE(readBackBuffer(currentGraphicsDevice(), pixels.data(), width, height));
    }

    // The pixel under world point (x, y): y runs up from the bottom edge.
    Rgba at(float x, float y) const {
        int column = int(std::floor(x));
        int row = windowHeight - 1 - int(std::floor(y));
        const unsigned char* p = &pixels[(std::size_t(row) * windowWidth + column) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    void expectColour(float x, float y, Rgba expected, int tolerance = 3) const {
        Rgba got = at(x, y);
        bool close = std::abs(got.r - expected.r) <= tolerance &&
                     std::abs(got.g - expected.g) <= tolerance &&
                     std::abs(got.b - expected.b) <= tolerance && got.a == 255;
        EXPECT_TRUE(close) << "at (" << x << ", " << y << "): " << describe(got) << ", expected "
                           << describe(expected);
    }

    WindowHandle window = nullptr;
    std::vector<unsigned char> pixels;
};

TEST_F(GlRenderTest, SpriteIsPlacedUprightAndTurnedCounterClockwise) {
    struct Probe {
        float x, y; // from the sprite's centre
        Rgba colour;
    };
    struct Case {
        float angle;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {0.0f,
         {{-16, 8, red},
          {16, 8, green},
          {-16, -8, yellow},
          {16, -8, white},
          {42, 0, blue},
          {0, 22, blue}}},
        {float(M_PI / 2),
         {{-8, -16, red},
          {-8, 16, green},
          {8, -16, yellow},
          {8, 16, white},
          {22, 0, blue},
          {0, 42, blue}}},
    };
    open(512, 256, writePicture("blue", 512, 256, solid(blue)));
    // A 64 x 32 picture in quadrants: red, green on top; yellow, white below.
    sprite(4, "stick", writePicture("quadrants", 64, 32, [](int x, int y) {
               return y < 16 ? (x < 32 ? red : green) : (x < 32 ? yellow : white);
           }));
    for (int i = 0; i < 2; ++i) {
        body(i, 4, 128.0f + 256.0f * float(i), 128, cases[i].angle);
    }
    frame();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].angle);
        for (const Probe& probe : cases[i].probes) {
            expectColour(128.0f + 256.0f * float(i) + probe.x, 128 + probe.y, probe.colour);
        }
    }
}

TEST_F(GlRenderTest, SpritesBlendWithTheirAlphaAndLaterOnesCoverEarlierOnes) {
    open(256, 256, writePicture("blue", 256, 256, solid(blue)));
    sprite(1, "ball", writePicture("half_white", 32, 32, solid({255, 255, 255, 128})));
    sprite(2, "woodcircle", writePicture("red", 32, 32, solid(red)));
    body(0, 1, 64, 64);
    body(1, 2, 84, 64); // covers the right part of the first
    frame();
    expectColour(56, 64, {128, 128, 255, 255});
    expectColour(76, 64, red);
    expectColour(64, 100, blue);
}

TEST_F(GlRenderTest, PaddingOfAPictureWhoseSidesAreNotPowersOfTwoIsTransparent) {
    open(256, 256, writePicture("blue", 256, 256, solid(blue)));
    // 100 x 60 on a 128 x 64 texture: the quad spans x 78..178, y 98..158 and
    // the picture only its top-left 78.125 x 56.25 units.
    sprite(1, "ball", writePicture("odd_red", 100, 60, solid(red)));
    body(0, 1, 128, 128);
    frame();
    expectColour(90, 150, red);
    expectColour(150, 105, red);
    expectColour(168, 128, blue);
    expectColour(120, 99, blue);
}

// Sprites naming one file share one texture, decoded once; the pictures of
// all textures stay within the budget, and one that would pass it is refused
// before it is decoded, with the budget in its reason.
TEST_F(GlRenderTest, AFileNamedAgainSharesItsTextureWithinThePictureBudget) {
    open(64, 64, writePicture("budget_blue", 64, 64, solid(blue)));
    GraphicsDevice* device = currentGraphicsDevice();
    // With its chain a 4096 x 4096 picture takes 85.3 MiB: beside the
    // background two fit in 256 MiB, a third does not.
    const std::string big = writePicture("budget_big", 4096, 4096, solid(red));
    std::vector<std::string> copies;
    for (const char* name : {"b", "c"}) {
        copies.push_back(big + "." + name + ".png");
        std::FILE* from = std::fopen(big.c_str(), "rb");
        std::FILE* to = std::fopen(copies.back().c_str(), "wb");
        ASSERT_TRUE(from && to);
        for (int c; (c = std::fgetc(from)) != EOF;) {
            std::fputc(c, to);
        }
        std::fclose(from);
        std::fclose(to);
    }
    std::vector<Texture*> shared(5, nullptr);
    for (Texture*& texture : shared) {
        PictureInfo info{};
        ASSERT_TRUE(createTextureFromFile(device, big.c_str(), 0, &info, &texture))
            << textureFileProblem();
        EXPECT_EQ(info.width, 4096u);
        EXPECT_EQ(texture, shared[0]);
    }
    Texture *second = nullptr, *third = nullptr;
    ASSERT_TRUE(createTextureFromFile(device, copies[0].c_str(), 0, nullptr, &second))
        << textureFileProblem();
    EXPECT_FALSE(createTextureFromFile(device, copies[1].c_str(), 0, nullptr, &third));
    EXPECT_STREQ(textureFileProblem(),
                 "4096 x 4096 pixels take 86 MiB padded and with their mipmaps, and the pictures "
                 "loaded before it 171 MiB; all pictures together may take 256 MiB");
    // Each release lets one user go; the last gives the picture's room back.
    for (int i = 0; i < 4; ++i) {
        releaseTexture(shared[0]);
    }
    EXPECT_FALSE(createTextureFromFile(device, copies[1].c_str(), 0, nullptr, &third));
    releaseTexture(shared[0]);
    ASSERT_TRUE(createTextureFromFile(device, copies[1].c_str(), 0, nullptr, &third))
        << textureFileProblem();
    releaseTexture(second);
    releaseTexture(third);
}

TEST_F(GlRenderTest, ExactlyOneNegativeScaleTurnsTheQuadAwayAndCullsIt) {
    struct Case {
        float scaleX, scaleY;
        bool drawn;
    };
    const Case cases[] = {{1, 1, true}, {-1, 1, false}, {1, -1, false}, {-1, -1, true}};
    open(256, 64, writePicture("blue", 256, 256, solid(blue)));
    sprite(1, "ball", writePicture("red", 32, 32, solid(red)));
    for (int i = 0; i < 4; ++i) {
        body(i, 1, 32.0f + 64.0f * float(i), 32, 0, cases[i].scaleX, cases[i].scaleY);
    }
    frame();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(std::to_string(cases[i].scaleX) + " " + std::to_string(cases[i].scaleY));
        expectColour(32.0f + 64.0f * float(i), 32, cases[i].drawn ? red : blue);
    }
}

TEST_F(GlRenderTest, TallWindowRepeatsTheBackgroundsBottomRowBelowThePicture) {
    // v runs to 2 at the bottom: the lower half is beyond the texture, where
    // clamping repeats its last row instead of starting it over.
    open(128, 256, writePicture("green_over_red", 128, 128, [](int, int y) {
             return y < 112 ? green : red;
         }));
    frame();
    expectColour(64, 250, green);
    expectColour(64, 140, red);
    expectColour(64, 64, red);
    expectColour(64, 4, red);
}

TEST_F(GlRenderTest, BackBufferKeepsEarlierFramesUnderATranslucentBackground) {
    struct Case {
        const char* background; // "" for none: an untextured, opaque black quad
        Rgba elsewhere;
        Rgba leftBehind; // where the sprite was in the first frame
    };
    for (Case c : {Case{"clear_green", green, red}, Case{"", black, black}}) {
        SCOPED_TRACE(c.background);
        std::string file;
        if (*c.background) {
            file = writePicture(c.background, 256, 256, solid({0, 255, 0, 0}));
        }
        open(256, 256, file);
        presents = 0;
        setPresentHook(countPresent);
        sprite(1, "ball", writePicture("red", 32, 32, solid(red)));
        // Without blending, the first frame's background writes its colours
        // whatever their alpha; from then on the sprites' blending applies.
        body(0, 1, 64, 64);
        frame();
        body(0, 1, 192, 192);
        frame();
        expectColour(64, 64, c.leftBehind);
        expectColour(192, 192, red);
        expectColour(128, 128, c.elsewhere);
        EXPECT_EQ(presents, 2);
    }
}

TEST_F(GlRenderTest, PresentWaitsOutTheRefreshPeriodOnAVirtualDisplay) {
    open(64, 64, "");
    setPresentPacing(true);
    const int frames = 7;
    Uint64 start = SDL_GetTicks64();
    for (int i = 0; i < frames; ++i) {
        renderFrame();
    }
    // At most 60 Hz, whatever refresh rate the virtual display claims.
    EXPECT_GE(SDL_GetTicks64() - start, Uint64((frames - 1) * 1000 / 60 * 9 / 10));
}

} // namespace
