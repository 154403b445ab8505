// Start-up order, the ways the program ends, and the fatal errors.

#include "app/shell.h"
#include "base/fatal_error.h"
#include "base/shell_values.h"
#include "physics/world.h"
#include "platform/window_scripted.h"
#include "settings/settings.h"
#include "sound/sound_bank.h"
#include "tests/shell/shell_run.h"
#include "tests/shell/subsystem_stubs.h"

#include <cstring>
#include <string>

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace {
// The names work as prefixes: "load" lets through loadBackground, loadSprite and loadSounds, and
// "release" lets through three calls. A new call that begins with one of them shows up in the
// expected list of the start-up test.
const std::vector<std::string> orderNames = {
    "createWindow", "placeWindow", "showWindow",      "setFocus",    "create",
    "load",         "read",        "clearSoundGates", "renderFrame", "destroyWindow",
    "release",      "delete",      "errorBox",        "quit",        "exit"};
}

// The sound bank is made only after the first frame has been rendered, while clearSoundGates
// already runs before that frame. The 0 after its name is the value of elapsedMs at the call.
TEST_F(ShellRun, StartsUpRunsAFrameAndShutsDownInOrder) {
    EXPECT_EQ(run({activate(), framesRun(1), postKey(keyEscape)}), 0);
    EXPECT_THAT(logOf(orderNames),
                ElementsAre("createWindow", "placeWindow", "showWindow", "setFocus",
                            "createGraphicsDevice", "loadBackground", "loadSprite 1 ball",
                            "loadSprite 2 woodcircle", "loadSprite 3 spring", "loadSprite 4 stick",
                            "clearSoundGates 0", "renderFrame", "createSoundBank",
                            "readSoundFormat", "loadSounds", "destroyWindow", "releaseSounds",
                            "releaseSoundDevice", "deleteSoundBank", "releaseGraphics", "quit 0"));
    EXPECT_EQ(world.sceneNumber, 0);
    // The stub stores the world's body count when createSoundBank is called, or -1 if there is no
    // body list, so a value above 0 shows that the scene already had its bodies.
    EXPECT_GT(stubs.bodiesWhenSoundBankMade, 0) << "scene 0 is built before the sound bank";
    EXPECT_EQ(soundBank, nullptr);
}

// One way to end the program: step causes it, soundReady is what the stubbed bank answers during
// the run, and shutdown is the exact list of calls expected, in order.
struct Ending {
    const char* name;
    Step step;
    bool soundReady;
    std::vector<std::string> shutdown;
};

TEST_F(ShellRun, EscapeCloseAndAltF4EndWithCodeZeroAndNoBox) {
    const std::vector<std::string> full = {"destroyWindow",      "releaseSounds",
                                           "releaseSoundDevice", "deleteSoundBank",
                                           "releaseGraphics",    "quit 0"};
    // A bank whose device never became ready skips both release calls, but it was still allocated
    // and so must still be deleted.
    const std::vector<std::string> silent = {"destroyWindow", "deleteSoundBank", "releaseGraphics",
                                             "quit 0"};
    const Ending endings[] = {
        {"Escape", postKey(keyEscape), true, full},
        {"close box", postMessageStep(messageClose), true, full},
        {"Alt+F4", postMessageStep(messageSysKeyDown, 115), true, full},
        {"Escape, sound device never ready", postKey(keyEscape), false, silent},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        // Each case needs a fresh fixture inside one test. The order is TearDown, then SetUp,
        // because gtest has already called SetUp once and will call TearDown after the last case.
        TearDown();
        SetUp();
        stubs.soundReady = ending.soundReady;
        // A second close queued behind the first is dropped with the window.
        EXPECT_EQ(run({activate(), framesRun(2), ending.step, postMessageStep(messageClose)}), 0);
        EXPECT_THAT(scriptedErrorBoxes(), IsEmpty());
        // "exit" is in the filter although no list contains it: these endings return 0 from run,
        // and an exit call would fail the case.
        EXPECT_THAT(logOf({"destroyWindow", "release", "delete", "quit", "exit"}),
                    ElementsAreArray(ending.shutdown));
        EXPECT_TRUE(scriptedWindow(mainWindow).destroyed);
    }
}

struct BadSettings {
    const char* name;
    const char* text; // null: no file at all
    const char* message;
};

// A missing file and one that does not parse give the same message; only a file that parses but
// has another root gets the message about the tag.
TEST_F(ShellRun, UnusableSettingsFileEndsWithItsMessageBeforeAnyWindow) {
    const BadSettings cases[] = {
        {"no file", nullptr, "Cannot load settings file gamesettings.xml."},
        {"not XML", "<settings><game name='x'>", "Cannot load settings file gamesettings.xml."},
        {"no <settings>", "<setting><game name='x'/></setting>",
         "Cannot find <settings> tag in gamesettings.xml."},
    };
    for (const BadSettings& bad : cases) {
        SCOPED_TRACE(bad.name);
        TearDown();
        SetUp();
        // Only a null pointer means that there is no file; any other text, even an empty one,
        // would be written.
        if (bad.text) {
            writeSettings(bad.text);
        } else {
            removeSettings();
        }
        EXPECT_EQ(run({}), 1);
        EXPECT_THAT(scriptedErrorBoxes(), ElementsAre(bad.message));
        EXPECT_EQ(scriptedWindowCount(), 0);
        // The prefix "create" also covers createWindow, so an empty list means that neither the
        // window, the graphics nor the sound bank was begun.
        EXPECT_THAT(logOf({"create", "load"}), IsEmpty());
        EXPECT_EQ(errorFlag, 1);
    }
}

// Zero, a negative value and a missing element are all refused, and one bad side is enough: 800 by
// -3 fails on its height alone.
TEST_F(ShellRun, WindowSizeBelowOneIsFatalBeforeAnyWindow) {
    const char* renderers[] = {
        R"(<renderer width="0" height="600"/>)", R"(<renderer width="800" height="-3"/>)",
        "", // no <renderer>: both stay 0
    };
    for (const char* renderer : renderers) {
        SCOPED_TRACE(renderer);
        TearDown();
        SetUp();
        writeSettings(std::string("<settings><game name='t'/>") + renderer + "</settings>");
        EXPECT_EQ(run({}), 1);
        // The expected text comes from checkWindowSize itself, so this test does not fix its
        // wording. The assertion stops the test on null, which the matcher below could not turn
        // into a string.
        ASSERT_NE(checkWindowSize(), nullptr);
        EXPECT_THAT(scriptedErrorBoxes(), ElementsAre(checkWindowSize()));
        EXPECT_EQ(scriptedWindowCount(), 0);
    }
}

// Without a display the message goes to standard error instead of a box. The window is attempted
// once, and nothing is created or loaded after it fails.
TEST_F(ShellRun, NoDisplaySaysSoAndEndsWithCodeOne) {
    setScriptedDisplay(false);
    // Capturing starts before the run and lasts until GetCapturedStderr, which also gives standard
    // error back to the process.
    testing::internal::CaptureStderr();
    const int code = run({});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(said, "Cannot create the main window: no display.\n");
    EXPECT_THAT(scriptedErrorBoxes(), IsEmpty());
    EXPECT_THAT(logOf({"create", "load"}), ElementsAre("createWindow"));
}

// Nothing that would ask the dead window system runs: no window destruction,
// no graphics release, no box; the sound device is closed all the same.
TEST_F(ShellRun, LostDisplayClosesTheSoundAloneAndEndsWithCodeOne) {
    testing::internal::CaptureStderr();
    // The display goes after two frames, when the sound bank already exists, so there is a sound
    // device left to close.
    const int code = run({activate(), framesRun(2), then([] { loseScriptedDisplay(); })});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(said, "Lost the connection to the display.\n");
    // The filter also names calls that must not happen, such as destroyWindow, errorBox, quit and
    // showCursor. Taking one out would end the check for its absence.
    EXPECT_THAT(logOf({"displayLost", "destroyWindow", "release", "delete", "errorBox", "quit",
                       "exit", "showCursor"}),
                ElementsAre("displayLost", "releaseSounds", "releaseSoundDevice", "deleteSoundBank",
                            "exit 1"));
    EXPECT_EQ(soundBank, nullptr);
}

TEST_F(ShellRun, FatalErrorDuringStartUpShowsTheBoxAfterTheWindowAndGraphicsAreGone) {
    stubs.fatalSprite = "spring";
    EXPECT_EQ(run({}), 1);
    // Sprite 3 is the one that fails, so listing "loadSprite 4" checks that loading stops there.
    // The bank names are listed because the failure comes before the first frame: no bank is made,
    // so none may be deleted.
    EXPECT_THAT(logOf({"loadSprite 3", "loadSprite 4", "destroyWindow", "release", "errorBox",
                       "quit", "exit", "createSoundBank", "deleteSoundBank"}),
                ElementsAre("loadSprite 3 spring", "destroyWindow", "releaseGraphics",
                            "errorBox Cannot load sprite \"spring\".\n", "quit 0", "exit 1"));
    EXPECT_TRUE(scriptedWindow(mainWindow).destroyed);
}

// The last place in errorText is kept for the terminating null. In the long case "Texture file "
// takes 13 of the 1023 characters, 1010 of the 3000 letters follow, and " not found" is lost.
TEST_F(ShellRun, FatalErrorFormatsIntoTheErrorTextAndCutsItAt1023Characters) {
    const std::string longName(3000, 'n');
    struct Case {
        std::string argument;
        std::string expected;
    } cases[] = {
        {"back.png", "Texture file back.png not found"},
        {longName, ("Texture file " + longName).substr(0, errorTextSize - 1)},
    };
    for (const Case& c : cases) {
        // Clears the boxes of the case before, since the check below expects exactly one.
        resetScriptedWindow();
        errorFlag = 0;
        // The scripted exit throws ScriptedExit instead of ending the process. If fatalError
        // returned normally, code would stay -1 and the check for 1 would fail.
        int code = -1;
        try {
            fatalError("Texture file %s not found", c.argument.c_str());
        } catch (const ScriptedExit& exit) {
            code = exit.code;
        }
        EXPECT_EQ(code, 1);
        EXPECT_EQ(errorFlag, 1);
        EXPECT_EQ(std::string(errorText), c.expected);
        EXPECT_THAT(scriptedErrorBoxes(), ElementsAre(c.expected));
    }
}
