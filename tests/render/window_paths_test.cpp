// Frames that start from only the pixels of the last frame that can show
// through their first draw, drawing that draw unblended where it is opaque,
// frames whose first draw is copied from a stretched copy made once, and
// frames drawn into a window that keeps its back buffer, look the same, pixel
// for pixel, as frames that start from all of the last one, stretch the
// background anew and blend as asked: on a real X window (run under Xvfb) the
// renderer runs scene 6 each way and what the window shows at the end is
// compared.
// Where the background lets earlier frames show through (translucent pixels,
// the transparent padding a filter reaches at its edges), the falling wheels
// leave trails that only pixels carried over between frames reproduce.
#include "app/shell.h"
#include "base/shell_values.h"
#include "physics/impulses.h"
#include "physics/step.h"
#include "physics/world.h"
#include "platform/graphics/graphics_hooks.h"
#include "platform/window/sdl/window_sdl.h"
#include "render/renderer.h"
#include "render/sprites.h"
#include "settings/settings.h"
#include "tests/render/window_pixels.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

MessageResult procedure(WindowHandle window, unsigned message, MessageParam wParam,
                        MessageData lParam) {
    return defaultWindowProcedure(window, message, wParam, lParam);
}

// A background PNG whose pixel (x, y), top row first, is paint(x, y) as RGBA.
std::string writeBackground(const std::string& name, int width, int height,
                            const std::function<unsigned(int, int)>& paint) {
    std::vector<unsigned char> rgba(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned c = paint(x, y);
            unsigned char* p = &rgba[(std::size_t(y) * width + x) * 4];
            p[0] = (unsigned char)(c >> 24);
            p[1] = (unsigned char)(c >> 16);
            p[2] = (unsigned char)(c >> 8);
            p[3] = (unsigned char)c;
        }
    }
    std::string path =
        ::testing::TempDir() + "window_paths_" + std::to_string(getpid()) + "_" + name + ".png";
    EXPECT_NE(stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4), 0);
    return path;
}

// The default settings with the background's element replaced; empty: no
// background at all.
std::string writeSettings(const std::string& backgroundElement) {
    std::ifstream in(VERLET_ASSETS_DIR "/gamesettings.xml");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = text.find("<images>");
    std::size_t end = text.find("</images>");
    EXPECT_NE(start, std::string::npos);
    text.replace(start, end + 9 - start, backgroundElement);
    std::string path = ::testing::TempDir() + "window_paths_" + std::to_string(getpid()) + ".xml";
    std::ofstream(path) << text;
    return path;
}

// A window system may hand back a back buffer of anything after a swap; this
// one hands back magenta, so that a pixel not carried over shows.
void spoilWindowBackBuffer(GraphicsDevice*) {
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(bound));
}

struct Presented {
    std::vector<unsigned char> rgba;
    long carried = -1; // pixels the last frame started from the one before
};

// Scene 6 from its start, with a kick, until the wheels lie on the floor.
// Which of the layer's shortcuts a run takes.
struct Way {
    const char* name;
    bool coverAnalysis, stretchedCopies, keptWindowBuffer;
};

// Everything carried, stretched anew and blended as asked: what the others
// must look like.
constexpr Way everything{"everything", false, false, false};

Presented runScene(const std::string& settingsFile, int worldWidth, int worldHeight,
                   int clientWidth, int clientHeight, const Way& way) {
    Presented result;
    TiXmlDocument document(settingsFile.c_str());
    EXPECT_EQ(loadSettings(document), nullptr);
    windowWidth = worldWidth;
    windowHeight = worldHeight;
    setCoverAnalysis(way.coverAnalysis);
    setStretchedCopies(way.stretchedCopies);
    setKeptWindowBuffer(way.keptWindowBuffer);
    setPresentPacing(false);
    // A window that keeps its back buffer is trusted to; any other may spoil it.
    setPresentHook(way.keptWindowBuffer ? nullptr : spoilWindowBackBuffer);
    registerWindowClass({classRedrawOnResize, procedure, nullptr, "paths"});
    // A popup's client area is the window itself.
    mainWindow = createWindow(0, "paths", "paths", stylePopup, 0, 0, clientWidth, clientHeight);
    if (!mainWindow) {
        ADD_FAILURE() << "no display: run under xvfb-run";
        return result;
    }
    showWindow(mainWindow, 1);
    initGame();
    world.sceneNumber = 6;
    restartScene();
    for (int frame = 0; frame < 150; ++frame) {
        if (frame == 40) {
            elapsedMs = 1234;
            kickGroups();
        }
        stepWorld();
        renderFrame();
    }
    GraphicsDevice* device = currentGraphicsDevice();
    int width = 0, height = 0;
    backBufferSize(device, &width, &height);
    EXPECT_EQ(width, clientWidth);
    EXPECT_EQ(height, clientHeight);
    EXPECT_TRUE(readWindowPixels(sdlWindowOf(mainWindow), width, height, &result.rgba));
    result.carried = carriedPixelCount(device);
    releaseGraphics();
    for (Sprite*& sprite : spriteTable.slots) {
        delete sprite;
        sprite = nullptr;
    }
    renderer = Renderer{};
    destroyWindow(mainWindow);
    // The window service keeps a destroyed window's record as a stale handle,
    // for as long as the process runs.
    static auto* destroyedWindows = new std::vector<WindowHandle>;
    destroyedWindows->push_back(mainWindow);
    mainWindow = nullptr;
    setCoverAnalysis(true);
    setStretchedCopies(true);
    setKeptWindowBuffer(true);
    setPresentHook(nullptr);
    return result;
}

// The first differing pixel, as text, or empty.
std::string firstDifference(const Presented& a, const Presented& b, int width) {
    if (a.rgba.size() != b.rgba.size()) {
        return "sizes differ";
    }
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        if (a.rgba[i] != b.rgba[i]) {
            std::size_t pixel = i / 4;
            return "pixel (" + std::to_string(pixel % width) + ", " +
                   std::to_string(pixel / width) + ") channel " + std::to_string(i % 4) + ": " +
                   std::to_string(a.rgba[i]) + " vs " + std::to_string(b.rgba[i]);
        }
    }
    return "";
}

struct PathCase {
    const char* name;
    int worldWidth, worldHeight, clientWidth, clientHeight;
    // The <images> element; empty for none.
    std::function<std::string()> images;
    // How many pixels each frame carries over from the last, at most.
    std::function<long(int width, int height)> carried;
};

std::string backgroundImages(const std::string& file) {
    return "<images><image name=\"background\" src=\"" + file + "\"/></images>";
}

const PathCase pathCases[] = {
    // The default settings' stretch: filtering reaches the padding below
    // v = 0.75 in the bottom row, which shows earlier frames a little.
    {"DefaultBackgroundStretched", 1024, 768, 1034, 798,
     [] { return backgroundImages(VERLET_ASSETS_DIR "/background.png"); },
     [](int width, int) { return long(width); }},
    {"DefaultBackgroundShrunk", 1014, 738, 1024, 768,
     [] { return backgroundImages(VERLET_ASSETS_DIR "/background.png"); },
     [](int, int) { return 0L; }},
    // Padded on the right and at the bottom: earlier frames show in both
    // bands, sprite trails included.
    {"PaddedPicture", 1024, 768, 1024, 768,
     [] {
         return backgroundImages(writeBackground("padded", 1000, 700, [](int x, int y) {
             return (unsigned(x * 255 / 999) << 24) | (unsigned(y * 255 / 699) << 16) | 0x80FFu;
         }));
     },
     // a right band of 24 columns and a bottom band of 68 rows, each with a
     // filter's texel more
     [](int width, int height) { return 26L * height + 70L * width; }},
    // Half transparent everywhere: every pixel shows earlier frames.
    {"TranslucentBackground", 1024, 768, 1024, 768,
     [] {
         return backgroundImages(writeBackground("translucent", 1024, 768, [](int x, int y) {
             return 0x30609000u | unsigned((x + y) % 2 ? 128 : 255);
         }));
     },
     [](int width, int height) { return long(width) * height; }},
    // Untextured, the quad is opaque black.
    {"NoBackground", 1024, 768, 1024, 768, [] { return std::string(); },
     [](int, int) { return 0L; }},
};

class WindowPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(WindowPaths, CarryingOverOnlyWhatShowsThroughChangesNoPixel) {
    const PathCase& c = GetParam();
    ASSERT_EQ(chdir(VERLET_ASSETS_DIR), 0);
    std::string settings = writeSettings(c.images());
    auto run = [&](const Way& way) {
        return runScene(settings, c.worldWidth, c.worldHeight, c.clientWidth, c.clientHeight, way);
    };
    Presented whole = run(everything);
    long everyPixel = long(c.clientWidth) * c.clientHeight;
    EXPECT_EQ(whole.carried, everyPixel);
    const Way carrying[] = {{"carrying what shows through", true, false, false},
                            {"stretched once, carrying what shows through", true, true, false}};
    for (const Way& way : carrying) {
        Presented analysed = run(way);
        EXPECT_LE(analysed.carried, c.carried(c.clientWidth, c.clientHeight)) << way.name;
        if (c.carried(c.clientWidth, c.clientHeight) > 0) {
            EXPECT_GT(analysed.carried, 0) << way.name << ": what shows through must be carried";
        }
        EXPECT_EQ(firstDifference(analysed, whole, c.clientWidth), "") << way.name;
    }
    // Xvfb's GL driver gives no retrace wait and copies on present, so the
    // window keeps its back buffer: every frame is drawn into it whole.
    Presented kept = run({"stretched once, into the kept window", true, true, true});
    EXPECT_EQ(kept.carried, everyPixel);
    EXPECT_EQ(firstDifference(kept, whole, c.clientWidth), "");
    std::remove(settings.c_str());
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, WindowPaths, ::testing::ValuesIn(pathCases),
                         [](const ::testing::TestParamInfo<PathCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
