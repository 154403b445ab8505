// The cover analysis of the OpenGL backend, asked of the background's draw as
// the renderer makes it on the recording backend: which edge bands of the back
// buffer a frame's first draw leaves translucent (where earlier frames show
// through and must be carried over) for a given picture, window and filter.
// Rows and columns are counted from the bottom-left corner.
#include "render_fixture.h"

#include "platform/graphics/graphics_recording.h"
#include "platform/window/window_scripted.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Band {
    int x, y, width, height;
};
bool operator==(const Band& a, const Band& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
std::ostream& operator<<(std::ostream& out, const Band& b) {
    return out << "{" << b.x << ", " << b.y << ", " << b.width << ", " << b.height << "}";
}

struct Case {
    const char* name;
    int windowWidth, windowHeight;
    unsigned pictureWidth, pictureHeight;
    bool opaque;
    unsigned filter;         // the sampler's min and mag filter for the frame
    bool covers;             // the draw overwrites the back buffer where it is opaque
    std::vector<Band> bands; // where it does not
};

// A padded picture's transparent edge is weighed by the linear filter in the
// last row (or column) of the picture: that row lets earlier frames through,
// the point filter's does not. Shrunk, every row whose footprint reaches the
// padding does.
const Case cases[] = {
    {"picture the window's size, linear",
     1024,
     768,
     1024,
     768,
     true,
     filterLinear,
     true,
     {{0, 0, 1024, 1}}},
    {"picture the window's size, point", 1024, 768, 1024, 768, true, filterPoint, true, {}},
    {"narrower picture: its right edge too",
     1024,
     768,
     1000,
     768,
     true,
     filterLinear,
     true,
     {{999, 0, 25, 768}, {0, 0, 999, 1}}},
    {"square window shows the padding rows, shrunk",
     600,
     600,
     1024,
     768,
     true,
     filterLinear,
     true,
     {{0, 0, 600, 150}}},
    {"picture with alpha", 1024, 768, 1024, 768, false, filterLinear, false, {}},
};

class CoverTest : public ::testing::Test {
  protected:
    void TearDown() override { resetRenderState(0, 0); }
};

TEST_F(CoverTest, FirstDrawLeavesTranslucentOnlyTheBandsItsFilterReachesPaddingIn) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetGraphicsRecording();
        resetScriptedWindow();
        resetRenderState(c.windowWidth, c.windowHeight);
        addRecordedPicture("sky.png", c.pictureWidth, c.pictureHeight, c.opaque);
        scriptedSettings.background = BackgroundLookup::found;
        scriptedSettings.backgroundPath = "sky.png";
        applyScriptedSettings();
        createGraphicsDevice();
        loadBackground();
        setSamplerState(renderer.device, SamplerState::minFilter, c.filter);
        setSamplerState(renderer.device, SamplerState::magFilter, c.filter);
        clearRecordedGraphicsCalls();
        renderFrame();

        ASSERT_FALSE(recordedDraws().empty());
        const RecordedDraw& first = recordedDraws().front();
        ASSERT_EQ(first.state.texture, renderer.backgroundTexture);
        FrameCover cover{};
        ASSERT_EQ(coverOfRecordedDraw(first, c.windowWidth, c.windowHeight, &cover), c.covers);
        if (!c.covers) {
            continue;
        }
        std::vector<Band> bands;
        long bandPixels = 0;
        for (int i = 0; i < cover.bandCount; ++i) {
            const PixelRect& r = cover.bands[i];
            bands.push_back({r.x, r.y, r.width, r.height});
            bandPixels += long(r.width) * r.height;
        }
        EXPECT_EQ(bands, c.bands);
        // The bands and the inside tile the back buffer.
        EXPECT_EQ(bandPixels + long(cover.inside.width) * cover.inside.height,
                  long(c.windowWidth) * c.windowHeight);
        // The first frame draws the background unblended: inside, nothing
        // changes when blending stays off.
        EXPECT_TRUE(cover.unblendedInside);
    }
}

} // namespace
