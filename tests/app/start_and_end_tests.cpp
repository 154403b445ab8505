// Start-up order, the ways the program ends, and the fatal errors.

#include "app/shell.h"
#include "base/fatal_error.h"
#include "base/shell_values.h"
#include "physics/world.h"
#include "platform/sound_recording.h"
#include "platform/window/window_scripted.h"
#include "settings/settings.h"
#include "sound/sound_bank.h"
#include "tests/app/shell_run.h"
#include "tests/app/subsystem_probes.h"

#include <cstring>
#include <string>

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace {
// What the subsystems ask of the backends, one line for each step of start-up
// and shutdown: the device, each picture, the frames, the sound device and
// each sound's buffer; buffer #5 stands for releaseSounds.
const std::vector<std::string> orderNames = {"createWindow",
                                             "placeWindow",
                                             "showWindow",
                                             "setFocus",
                                             "graphics createDevice",
                                             "graphics createTextureFromFile",
                                             "graphics present",
                                             "sound open",
                                             "sound create",
                                             "destroyWindow",
                                             "sound release #5",
                                             "sound close",
                                             "graphics releaseDevice",
                                             "errorBox",
                                             "quit",
                                             "exit"};
// The part of orderNames that belongs to shutdown; tests copy it and add the names they want to
// see, or want to see absent.
const std::vector<std::string> shutdownNames = {"destroyWindow", "sound release #5",
                                                "sound close",   "graphics releaseDevice",
                                                "errorBox",      "quit",
                                                "exit"};
// Ends the line of each created sound. The 22050 and 16 are the rate and bps of the test settings,
// and 44100 is 22050 samples of 2 bytes.
const std::string bufferFormat = " format=1,1,22050,44100,2,16 flags=2";
} // namespace

// Compares the log of one frame and an Escape as a single sequence, so a step that moves, repeats
// or goes missing fails the test. The buffer numbers follow from the copies in the settings: 4 of
// the first sound take #1 to #4, 4 of the second start at #5, and the third starts at #9.
TEST_F(ShellRun, StartsUpRunsAFrameAndShutsDownInOrder) {
    EXPECT_EQ(run({activate(), framesRun(1), postKey(keyEscape)}), 0);
    EXPECT_THAT(
        logOf(orderNames),
        ElementsAre("createWindow", "placeWindow", "showWindow", "setFocus",
                    "graphics createDevice width=0 height=0 count=1 windowed=1 depth=0 lockable=1 "
                    "retrace",
                    "graphics createTextureFromFile background.png mips=1",
                    "graphics createTextureFromFile ball.png mips=0",
                    "graphics createTextureFromFile woodcircle.png mips=0",
                    "graphics createTextureFromFile spring.png mips=0",
                    "graphics createTextureFromFile stick.png mips=0", "graphics present",
                    "sound open", "sound create #1 bytes=7056" + bufferFormat,
                    "sound create #5 bytes=12348" + bufferFormat,
                    "sound create #9 bytes=13230" + bufferFormat, "destroyWindow",
                    "sound release #5", "sound close", "graphics releaseDevice", "quit 0"));
    EXPECT_EQ(world.sceneNumber, 0);
    // The count is taken at the moment the device is opened and is -1 if there was no body list,
    // so a value above 0 proves that the scene already had bodies by then.
    EXPECT_GT(probes.bodiesWhenSoundOpened, 0) << "scene 0 is built before the sound bank";
    EXPECT_EQ(soundBank, nullptr);
}

// One way to end the program, with the shutdown lines it must leave in the log. With soundReady
// false the sound device fails to open.
struct Ending {
    const char* name;
    Step step;
    bool soundReady;
    std::vector<std::string> shutdown;
};

// Runs the same short script with a different last step per case. That step and the extra close
// are neighbouring posts, so onIdle posts both in one call; the script is therefore empty, as run
// demands, though the second close is never acted on.
TEST_F(ShellRun, EscapeCloseAndAltF4EndWithCodeZeroAndNoBox) {
    const std::vector<std::string> full = {"destroyWindow", "sound release #5", "sound close",
                                           "graphics releaseDevice", "quit 0"};
    // The bank never had a device: nothing of it to release.
    const std::vector<std::string> silent = {"destroyWindow", "graphics releaseDevice", "quit 0"};
    const Ending endings[] = {
        {"Escape", postKey(keyEscape), true, full},
        {"close box", postMessageStep(messageClose), true, full},
        {"Alt+F4", postMessageStep(messageSysKeyDown, 115), true, full},
        {"Escape, sound device never ready", postKey(keyEscape), false, silent},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        // The fixture is set up once per test, so the loop tears it down and sets it up by hand.
        // Each case then starts with a new folder, an empty script and reset globals, and the
        // calls still pair up with the ones the framework makes.
        TearDown();
        SetUp();
        // Comes after SetUp, which resets the sound recording.
        soundScript().openFails = !ending.soundReady;
        // A second close queued behind the first is dropped with the window.
        EXPECT_EQ(run({activate(), framesRun(2), ending.step, postMessageStep(messageClose)}), 0);
        EXPECT_THAT(scriptedErrorBoxes(), IsEmpty());
        EXPECT_THAT(logOf({"destroyWindow", "sound release #5", "sound close",
                           "graphics releaseDevice", "quit", "exit"}),
                    ElementsAreArray(ending.shutdown));
        EXPECT_TRUE(scriptedWindow(mainWindow).destroyed);
    }
}

struct BadSettings {
    const char* name;
    const char* text; // null: no file at all
    const char* message;
};

// The empty script is part of the check: if the program got as far as waiting for messages, onIdle
// would throw a stall and run would return -1 instead of 1.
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
        if (bad.text) {
            writeSettings(bad.text);
        } else {
            // SetUp has already written a good settings file, so the case without one has to
            // delete it.
            removeSettings();
        }
        EXPECT_EQ(run({}), 1);
        EXPECT_THAT(scriptedErrorBoxes(), ElementsAre(bad.message));
        EXPECT_EQ(scriptedWindowCount(), 0);
        EXPECT_THAT(logOf({"createWindow", "graphics", "sound"}), IsEmpty());
        EXPECT_EQ(errorFlag, 1);
    }
}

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
        // The expected text comes from checkWindowSize itself, which leaves the wording free to
        // change. The assertion stops the test on null before the pointer is used as a string
        // below.
        ASSERT_NE(checkWindowSize(), nullptr);
        EXPECT_THAT(scriptedErrorBoxes(), ElementsAre(checkWindowSize()));
        EXPECT_EQ(scriptedWindowCount(), 0);
    }
}

// Without a display the message goes to stderr and no box is shown. The log still holds
// createWindow, since the attempt is recorded, but nothing of graphics or sound may follow it.
TEST_F(ShellRun, NoDisplaySaysSoAndEndsWithCodeOne) {
    setScriptedDisplay(false);
    testing::internal::CaptureStderr();
    const int code = run({});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(said, "Cannot create the main window: no display.\n");
    EXPECT_THAT(scriptedErrorBoxes(), IsEmpty());
    EXPECT_THAT(logOf({"createWindow", "graphics", "sound"}), ElementsAre("createWindow"));
}

// Nothing that would ask the dead window system runs: no window destruction,
// no graphics release, no box; the sound device is closed all the same.
TEST_F(ShellRun, LostDisplayClosesTheSoundAloneAndEndsWithCodeOne) {
    testing::internal::CaptureStderr();
    // The display is lost inside an idle call, between frames. onIdle removes the step before
    // running it, so the script counts as finished even if the action never returns.
    const int code = run({activate(), framesRun(2), then([] { loseScriptedDisplay(); })});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(said, "Lost the connection to the display.\n");
    std::vector<std::string> names = shutdownNames;
    // "graphics release" is a prefix that catches the release of any graphics object, not just the
    // device. None may show up in the expected lines.
    names.insert(names.end(), {"displayLost", "graphics release"});
    EXPECT_THAT(logOf(names),
                ElementsAre("displayLost", "sound release #5", "sound close", "exit 1"));
    EXPECT_EQ(scriptedCursorShows(), 0) << "the graphics were not released";
    EXPECT_EQ(soundBank, nullptr);
}

TEST_F(ShellRun, FatalErrorDuringStartUpShowsTheBoxAfterTheWindowAndGraphicsAreGone) {
    // The spring's picture cannot be read.
    std::string settings = plainSettings;
    const std::string springFile = "file=\"spring.png\"";
    // Searches for the whole attribute, so the sprite keeps its name "spring", which the error
    // message quotes, and only its file changes. No picture called gone.png is registered with the
    // graphics backend.
    settings.replace(settings.find(springFile), springFile.size(), "file=\"gone.png\"");
    writeSettings(settings);
    EXPECT_EQ(run({}), 1);
    std::vector<std::string> names = shutdownNames;
    // The next picture and the sound device are looked for although neither is expected: their
    // absence shows that start-up stopped at the failed sprite.
    names.insert(names.end(), {"graphics createTextureFromFile gone.png",
                               "graphics createTextureFromFile stick.png", "sound open"});
    EXPECT_THAT(logOf(names),
                ElementsAre("graphics createTextureFromFile gone.png mips=0", "destroyWindow",
                            "graphics releaseDevice", "errorBox Cannot load sprite \"spring\".\n",
                            "quit 0", "exit 1"));
    // Goes through the full log, not the filtered one, so a line about a dead object is found
    // whichever call wrote it.
    for (const std::string& line : scriptedLog()) {
        EXPECT_EQ(line.find("dead object"), std::string::npos) << line;
    }
    EXPECT_TRUE(scriptedWindow(mainWindow).destroyed);
}

// Calls fatalError directly, without running the program. This relies on SetUp having installed
// endWithFatalError, whose exit arrives here as a ScriptedExit.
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
        // Drops the previous case's error box, as the check below expects exactly one.
        resetScriptedWindow();
        errorFlag = 0;
        // Remains -1 if fatalError returns without exiting, which fails the check of the code.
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
