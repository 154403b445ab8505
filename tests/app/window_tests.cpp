// The window's size and place, its class, and the frame model behind them.

#include "app/main_window.h"
#include "app/shell.h"
#include "base/shell_values.h"
#include "platform/window/icon/window_icon.h"
#include "platform/window/window_error_text.h"
#include "platform/window/window_frame.h"
#include "platform/window/window_scripted.h"
#include "tests/app/shell_run.h"

#include <string>

struct Placement {
    int screenWidth, screenHeight, width, height;
    int left, top; // expected outer top-left corner
};

// Centred on the configured size, each coordinate divided toward zero.
TEST_F(ShellRun, WindowIsSizedFromItsFrameAndCentredOnTheConfiguredSize) {
    // The corner is half of screen minus configured size: (1920 - 800) / 2 = 560. Odd differences
    // pin the rounding: 1121 / 2 gives 560, and (639 - 800) / 2 gives -80, where rounding down
    // would give -81.
    const Placement cases[] = {
        {1920, 1080, 800, 600, 560, 240},
        {1921, 1081, 800, 600, 560, 240},
        {1366, 768, 1024, 768, 171, 0},
        {639, 479, 800, 600, -80, -60},
    };
    for (const Placement& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " on " +
                     std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight));
        // gtest sets the fixture up once per test, not per case, so each pass rebuilds it by hand
        // to start without what the last case left behind.
        TearDown();
        SetUp();
        setScriptedScreen(c.screenWidth, c.screenHeight);
        writeSettings(settingsWith("<game name='Verlet Test'/><renderer width='" +
                                   std::to_string(c.width) + "' height='" +
                                   std::to_string(c.height) + "'/>"));
        EXPECT_EQ(run({postKey(keyEscape)}), 0);
        const ScriptedWindow& window = scriptedWindow(mainWindow);
        // Sized for a sizing frame, a caption and a menu bar ...
        const int outerWidth = c.width + 2 * sizingFrameWidth;
        // With the insets the frame cases below expect (sizing frame 8, caption 23, menu 20,
        // dialog frame 3), 800 by 600 becomes 816 by 659 outside and 810 by 630 inside.
        const int outerHeight = c.height + captionHeight + menuBarHeight + 2 * sizingFrameWidth;
        // The outer size plays no part in the centring: 816 wide would put left at 552 on the 1920
        // screen.
        EXPECT_EQ(window.outer.left, c.left);
        EXPECT_EQ(window.outer.top, c.top);
        EXPECT_EQ(window.outer.right - window.outer.left, outerWidth);
        EXPECT_EQ(window.outer.bottom - window.outer.top, outerHeight);
        // ... but made with a dialog frame and a caption only, so the client
        // area comes out larger than configured.
        EXPECT_EQ(window.clientWidth, outerWidth - 2 * dialogFrameWidth);
        EXPECT_EQ(window.clientHeight, outerHeight - captionHeight - 2 * dialogFrameWidth);
        EXPECT_GT(window.clientWidth, c.width);
        EXPECT_GT(window.clientHeight, c.height);
    }
}

// Looks at the window twice: a step inside the run sees it shown and focused before Escape ends
// the program, and the record read afterwards still has title, class and icon.
TEST_F(ShellRun, WindowCarriesTheTitleAsClassAndTitleAndTheProgramsIcon) {
    EXPECT_EQ(run({then([] {
                       const ScriptedWindow& window = scriptedWindow(mainWindow);
                       EXPECT_TRUE(window.shown);
                       EXPECT_TRUE(window.focused);
                   }),
                   postKey(keyEscape)}),
              0);
    const ScriptedWindow& window = scriptedWindow(mainWindow);
    EXPECT_EQ(window.title, "Verlet Test");
    EXPECT_EQ(window.className, "Verlet Test");
    // Compares pointers, not pixels, so loadApplicationIcon has to return the same object at each
    // call.
    EXPECT_EQ(window.icon, loadApplicationIcon());
    EXPECT_FALSE(window.shown);
}

struct FrameCase {
    const char* name;
    std::uint32_t style;
    bool menu;
    std::uint32_t exStyle;
    FrameInsets expected;
};

// Each inset adds up what its edge carries. In the first case the top is 8 (frame) + 23 (caption)
// + 20 (menu) = 51 and the other edges just 8; with a dialog frame the top is 3 + 23 = 26.
TEST(WindowFrame, InsetsFollowCaptionBordersAndMenu) {
    const FrameCase cases[] = {
        {"sizing frame, caption, menu", stylePopup | styleOverlappedWindow, true, 0, {8, 51, 8, 8}},
        {"dialog frame from the extended style",
         styleCaption,
         false,
         exStyleDialogModalFrame,
         {3, 26, 3, 3}},
        {"dialog frame, no caption", styleDialogFrame, false, 0, {3, 3, 3, 3}},
        {"bare popup", stylePopup, false, 0, {0, 0, 0, 0}},
        {"bare popup with a menu", stylePopup, true, 0, {0, 20, 0, 0}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FrameInsets insets = frameInsets(c.style, c.menu, c.exStyle);
        EXPECT_EQ(insets.left, c.expected.left);
        EXPECT_EQ(insets.top, c.expected.top);
        EXPECT_EQ(insets.right, c.expected.right);
        EXPECT_EQ(insets.bottom, c.expected.bottom);
    }
    // A top-level window that is not a popup always gets its caption.
    EXPECT_EQ(createdStyle(styleDialogFrame) & styleCaption, styleCaption);
    EXPECT_EQ(createdStyle(stylePopup) & styleCaption, 0u);

    WindowRect rect{10, 20, 110, 220};
    // Grows a client rectangle outward in place: 10 - 8 = 2, 20 - 51 = -31, 110 + 8 = 118, 220 + 8
    // = 228.
    adjustWindowRect(&rect, stylePopup | styleOverlappedWindow, true, 0);
    EXPECT_EQ(rect.left, 2);
    EXPECT_EQ(rect.top, -31);
    EXPECT_EQ(rect.right, 118);
    EXPECT_EQ(rect.bottom, 228);
}

TEST(WindowIcon, CarriesFourSquarePicturesWithTransparency) {
    const WindowIcon* icon = loadApplicationIcon();
    ASSERT_NE(icon, nullptr);
    // The loop indexes iconSizeCount pictures, so a different count must end the test here.
    ASSERT_EQ(icon->count, iconSizeCount);
    const int sizes[iconSizeCount] = {16, 32, 48, 256};
    for (int i = 0; i < iconSizeCount; ++i) {
        const IconPicture& picture = icon->pictures[i];
        EXPECT_EQ(picture.size, sizes[i]);
        ASSERT_NE(picture.rgba, nullptr);
        int transparent = 0, opaque = 0;
        for (int p = 0; p < picture.size * picture.size; ++p) {
            // Four bytes a pixel, alpha last; a partly transparent pixel counts for neither total.
            const unsigned char alpha = picture.rgba[p * 4 + 3];
            transparent += alpha == 0;
            opaque += alpha == 255;
        }
        EXPECT_GT(transparent, 0) << "size " << picture.size;
        EXPECT_GT(opaque, 0) << "size " << picture.size;
    }
    EXPECT_EQ(largestIconPicture(icon)->size, 256);
}

// The box shows a long detail in lines it can fit on the screen: broken after
// a slash or at a space, never inside a UTF-8 character; standard error keeps
// it as one line.
TEST(ErrorBoxText, ALongDetailIsWrappedWithinTheScreen) {
    std::string path;
    // Each part is 43 bytes (slash, 40 letters, two for the accented letter), so 12 parts and the
    // 23-byte ending make 539.
    for (int i = 0; i < 12; ++i) {
        path += "/" + std::string(40, 'd') + "\xC3\xA9"; // ends in é
    }
    const std::string detail = path + "/gone.png: no such file";
    const std::string box = errorBoxText("Cannot load sprite \"stick\".\n", detail.c_str());
    std::string joined;
    std::size_t start = 0;
    int lines = 0;
    while (start < box.size()) {
        std::size_t end = box.find('\n', start);
        end = end == std::string::npos ? box.size() : end;
        const std::string line = box.substr(start, end - start);
        EXPECT_LE(line.size(), 90u) << line;
        if (lines > 0) {
            EXPECT_NE(static_cast<unsigned char>(line[0]) & 0xC0, 0x80u) << line;
            joined += line;
        }
        ++lines;
        start = end + 1;
    }
    // 539 bytes at up to 90 a line need at least six lines, and the message makes seven.
    EXPECT_GT(lines, 6);
    // Joined without separators, so a break at a space has to keep that space in one of the lines.
    EXPECT_EQ(joined, detail);
    EXPECT_EQ(box.substr(0, box.find('\n')), "Cannot load sprite \"stick\".");
}
