// The whole program (shell, renderer, sound bank, the shipped settings and
// sounds) over many frames while the platform layers fail: the recording
// graphics and sound backends script the faults, the scripted window layer
// drives the frames. Every fault leaves the program running to a normal end.

#include "base/shell_values.h"
#include "physics/step.h"
#include "platform/clock_manual.h"
#include "platform/graphics/graphics_recording.h"
#include "platform/sound_recording.h"
#include "platform/window/window_hooks.h"
#include "platform/window/window_scripted.h"
#include "scenes/scenes.h"
#include "tests/harness/program_run.h"
#include "tests/harness/shipped_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// What happens before a frame: frame numbers count the frames the loop has
// been let run, from 1.
std::map<int, std::function<void()>> beforeFrame;
int framesLetRun = 0;
int framesWanted = 0;
bool activated = false;
std::vector<std::vector<std::string>> framesDrawn;   // the graphics calls of each frame
std::vector<std::vector<std::string>> framesSounded; // the sound calls of each frame
std::size_t soundCallsSeen = 0;

std::vector<std::string> newSoundCalls() {
    const std::vector<std::string>& calls = soundCalls();
    std::vector<std::string> fresh(calls.begin() + long(soundCallsSeen), calls.end());
    soundCallsSeen = calls.size();
    return fresh;
}

// The queue ran dry: the loop is about to run a frame. The calls it made since
// the last time are that frame's.
void onIdle() {
    if (!activated) {
        activated = true;
        postMessage(mainWindow, messageActivateApp, 1, 0);
        clearRecordedGraphicsCalls();
        newSoundCalls();
        return;
    }
    if (framesLetRun > 0) {
        framesDrawn.push_back(recordedGraphicsTexts());
        clearRecordedGraphicsCalls();
        framesSounded.push_back(newSoundCalls());
    }
    if (framesLetRun == framesWanted) {
        postMessage(mainWindow, messageKeyDown, keyEscape, 0);
        framesLetRun = framesWanted + 1;
        return;
    }
    ++framesLetRun;
    setManualClock(static_cast<std::uint32_t>(framesLetRun * 16));
    auto fault = beforeFrame.find(framesLetRun);
    if (fault != beforeFrame.end()) {
        fault->second();
    }
}

bool drew(const std::vector<std::string>& frame) {
    for (const std::string& call : frame) {
        if (call == "present") {
            return true;
        }
    }
    return false;
}

class ProgramUnderFaults : public ::testing::Test {
  protected:
    std::string folder;
    std::string previous;

    void SetUp() override {
        char pattern[] = "/tmp/verlet-faults-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        std::string copy = "cp " + std::string(VERLET_ASSETS) + "/*.wav '" + folder + "'";
        ASSERT_EQ(std::system(copy.c_str()), 0);
        std::FILE* file = std::fopen((folder + "/gamesettings.xml").c_str(), "w");
        std::fputs(shippedSettingsSized(640, 480).c_str(), file);
        std::fclose(file);
        char here[4096];
        previous = getcwd(here, sizeof here) ? here : ".";
        ASSERT_EQ(chdir(folder.c_str()), 0);

        resetScriptedWindow();
        resetGraphicsRecording();
        resetSoundRecording();
        for (const char* picture :
             {"background.png", "ball.png", "woodcircle.png", "spring.png", "stick.png"}) {
            addRecordedPicture(picture, 64, 64);
        }
        setManualClock(0);
        beforeFrame.clear();
        framesLetRun = 0;
        activated = false;
        framesDrawn.clear();
        framesSounded.clear();
        soundCallsSeen = 0;
    }
    void TearDown() override {
        ASSERT_EQ(chdir(previous.c_str()), 0);
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    // The program's exit code after frames frames and Escape.
    int runFrames(int frames) {
        framesWanted = frames;
        try {
            return runGameMain(onIdle);
        } catch (const ScriptedStall&) {
            ADD_FAILURE() << "the program waited for a message that never came";
            return -1;
        }
    }
};

} // namespace

int count(const std::vector<std::string>& frame, const std::string& prefix) {
    int found = 0;
    for (const std::string& call : frame) {
        found += call.compare(0, prefix.size(), prefix) == 0;
    }
    return found;
}

// A lost device draws to nowhere; each frame tries one reset, and the frame
// after the reset that succeeds draws as before.
TEST_F(ProgramUnderFaults, DeviceLostForManyFramesComesBackWithTheSamePicture) {
    int liveBefore = 0;
    int liveDuring = 0;
    beforeFrame[10] = [&] {
        liveBefore = liveGraphicsObjects();
        loseGraphicsDevice(100);
    };
    beforeFrame[60] = [&] { liveDuring = liveGraphicsObjects(); };
    EXPECT_EQ(runFrames(140), 0);
    ASSERT_EQ(framesDrawn.size(), 140u);
    EXPECT_EQ(count(framesDrawn[8], "resetDevice"), 0);
    for (int frame = 10; frame <= 110; ++frame) {
        EXPECT_EQ(count(framesDrawn[frame - 1], "resetDevice"), 1) << "frame " << frame;
    }
    EXPECT_EQ(count(framesDrawn[110], "resetDevice"), 0);
    // Same calls on the same objects; only the bodies' matrices differ.
    EXPECT_EQ(framesDrawn[139], framesDrawn[8]);
    EXPECT_GT(liveBefore, 0);
    EXPECT_EQ(liveDuring, liveBefore - 1); // only the back buffer was let go
    EXPECT_EQ(liveGraphicsObjects(), 0);   // all released at the end
    EXPECT_TRUE(scriptedErrorBoxes().empty());
}

TEST_F(ProgramUnderFaults, FailedBeginSceneSkipsOnlyItsFrame) {
    beforeFrame[5] = [] { failGraphicsOperation("beginScene", 3); };
    EXPECT_EQ(runFrames(20), 0);
    ASSERT_EQ(framesDrawn.size(), 20u);
    for (int frame = 4; frame < 7; ++frame) {
        EXPECT_FALSE(drew(framesDrawn[frame])) << "frame " << frame + 1;
    }
    EXPECT_TRUE(drew(framesDrawn[7]));
    EXPECT_EQ(framesDrawn[19], framesDrawn[3]);
    EXPECT_TRUE(scriptedErrorBoxes().empty());
}

// The sounds are loaded after the first scene is built; the first hard hits
// come within a few hundred frames of scene 0. One program run per process:
// the sprite records of a run live until the process ends.
struct SoundFault {
    const char* name;
    void (*script)();
    bool plays; // whether any buffer is still asked to play
};

const SoundFault soundFaults[] = {
    {"NoFault", [] {}, true},
    {"NoSoundDevice", [] { soundScript().openFails = true; }, false},
    {"CooperativeLevelRefused", [] { soundScript().cooperativeLevelFails = true; }, false},
    {"BuffersCannotBeMade", [] { soundScript().createFails = true; }, false},
    {"EveryBufferLostOnItsFirstLock", [] { soundScript().lostLocks = 1000; }, true},
    {"LocksFail", [] { soundScript().lockFails = true; }, true},
    {"NoDuplicateCanBeMade", [] { soundScript().voiceLimit = 3; }, true},
    {"StatusFails", [] { soundScript().statusFails = true; }, false},
};

class SoundFaults : public ProgramUnderFaults, public ::testing::WithParamInterface<SoundFault> {};

TEST_P(SoundFaults, LeaveTheProgramRunning) {
    GetParam().script();
    EXPECT_EQ(runFrames(400), 0);
    EXPECT_EQ(framesDrawn.size(), 400u);
    EXPECT_TRUE(drew(framesDrawn.back()));
    EXPECT_TRUE(scriptedErrorBoxes().empty());
    EXPECT_EQ(liveSoundBuffers(), 0);
    EXPECT_EQ(!soundCallsStartingWith("play").empty(), GetParam().plays);
}

INSTANTIATE_TEST_SUITE_P(Sound, SoundFaults, ::testing::ValuesIn(soundFaults),
                         [](const ::testing::TestParamInfo<SoundFault>& info) {
                             return std::string(info.param.name);
                         });

// The sound row of every buffer, from the load's calls: a row's first copy is
// created, its other copies are duplicated from it.
std::map<int, int> rowsOfBuffers() {
    std::map<int, int> rows;
    int row = -1;
    for (const std::string& call : soundCalls()) {
        int id = 0;
        int from = 0;
        if (std::sscanf(call.c_str(), "create #%d", &id) == 1) {
            rows[id] = ++row;
        } else if (std::sscanf(call.c_str(), "duplicate #%d -> #%d", &from, &id) == 2) {
            rows[id] = rows[from];
        }
    }
    return rows;
}

// With every voice free at the start of each frame, each row that a step's
// hard hits ask for starts once in the frame of that step, in the order of
// the first hit of each row: the frame hands the step's hits to the bank
// before the next frame, and through its gate.
TEST_F(ProgramUnderFaults, TheHitsOfEachStepSoundInItsFrame) {
    const int frames = 300;
    for (int frame = 1; frame <= frames; ++frame) {
        beforeFrame[frame] = [] {
            for (int id = 1; id <= 16; ++id) {
                endSoundBufferPlay(id);
            }
        };
    }
    ASSERT_EQ(runFrames(frames), 0);
    ASSERT_EQ(framesSounded.size(), std::size_t(frames));
    const std::map<int, int> rows = rowsOfBuffers();

    // The same scene stepped alone: the rows each step asks for.
    world.sceneNumber = 0;
    resetWorld();
    buildScene();
    int hitFrames = 0;
    for (int frame = 1; frame <= frames; ++frame) {
        stepWorld();
        std::vector<int> expected;
        for (int i = 0; i < world.hits.count; ++i) {
            const int row = world.hits.rows[i];
            if (std::find(expected.begin(), expected.end(), row) == expected.end()) {
                expected.push_back(row);
            }
        }
        std::vector<int> played;
        for (const std::string& call : framesSounded[frame - 1]) {
            int id = 0;
            if (std::sscanf(call.c_str(), "play #%d", &id) == 1) {
                played.push_back(rows.at(id));
            }
        }
        EXPECT_EQ(played, expected) << "frame " << frame;
        hitFrames += !expected.empty();
    }
    EXPECT_GT(hitFrames, 10); // scene 0's structures fall and bounce, both kinds
}
