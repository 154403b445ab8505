// The message loop, the frame and the four keys, on the real simulation.

#include "app/shell.h"
#include "base/shell_values.h"
#include "physics/world.h"
#include "platform/clock_manual.h"
#include "platform/window/window_scripted.h"
#include "tests/app/shell_run.h"
#include "tests/app/subsystem_probes.h"

#include <cmath>

using testing::ElementsAre;

// Enter and Space are posted before any activation: neither may start a frame, and the loop must
// be found in its first wait. The frames after activate() show that the same run can still get
// going.
TEST_F(ShellRun, NoFrameRunsBeforeTheFirstActivation) {
    EXPECT_EQ(run({postKey(keyEnter), postKey(keySpace), yieldOnce(), then([] {
                       EXPECT_EQ(probes.framesRendered, 0);
                       EXPECT_EQ(scriptedWaits(), 1) << "the inactive loop blocks";
                   }),
                   activate(), framesRun(3), postKey(keyEscape)}),
              0);
}

TEST_F(ShellRun, BodiesStandStillWhileInactiveAndGoOnWhenActivatedAgain) {
    std::vector<float> before;
    int framesBefore = 0;
    std::int32_t elapsedBefore = 0;
    EXPECT_EQ(run({activate(), framesRun(5), activate(false), then([&] {
                       before = bodySnapshot();
                       framesBefore = probes.framesRendered;
                       elapsedBefore = elapsedMs;
                       // The clock jumps while no frame runs, so elapsedMs must keep its old value
                       // until the frame after reactivation, which then reads 5000.
                       setManualClock(5000);
                   }),
                   yieldOnce(), yieldOnce(), then([&] {
                       EXPECT_EQ(bodySnapshot(), before);
                       EXPECT_EQ(probes.framesRendered, framesBefore);
                       EXPECT_EQ(elapsedMs, elapsedBefore);
                       // Two yields, still one wait: the loop stays blocked instead of coming back
                       // to poll.
                       EXPECT_EQ(scriptedWaits(), 1);
                   }),
                   activate(), framesRun(1), then([&] {
                       EXPECT_NE(bodySnapshot(), before);
                       EXPECT_EQ(elapsedMs, 5000);
                   }),
                   postKey(keyEscape)}),
              0);
}

// The kick is seeded by the last frame's elapsedMs, not by the clock at the
// key press; a second kick before the next frame changes nothing.
TEST_F(ShellRun, TwoSpacesBetweenFramesGiveTwoIdenticalKicks) {
    std::vector<float> afterFirst;
    EXPECT_EQ(run({then([] { setManualClock(1); }), activate(), framesRun(1), postKey(keySpace),
                   then([&] {
                       afterFirst = bodySnapshot();
                       // No frame follows this change, so elapsedMs stays 1 and the second Space
                       // gets the same seed as the first.
                       setManualClock(777);
                   }),
                   postKey(keySpace), then([&] {
                       EXPECT_EQ(elapsedMs, 1);
                       // Equal snapshots also mean that a kick replaces the motion instead of
                       // adding to it.
                       EXPECT_EQ(bodySnapshot(), afterFirst);
                       const Body* body = world.groupA->bodies[0];
                       // A body's motion per step is its position minus its previous one. The two
                       // components make a kick of length 20: 7.4328² + 18.5675² is about 400.
                       EXPECT_NEAR(body->x - body->prevX, -7.4328f, 1e-3f);
                       EXPECT_NEAR(body->y - body->prevY, -18.5675f, 1e-3f);
                   }),
                   postKey(keyEscape)}),
              0);
}

TEST_F(ShellRun, EightBackspacesComeBackToTheStartScene) {
    std::vector<float> start;
    std::vector<int> scenes;
    // The start is recorded before activation, so equality at the end needs the eighth Backspace
    // to rebuild scene 0 afresh, whatever the three frames moved.
    std::vector<Step> script = {then([&] { start = bodySnapshot(); }), activate(), framesRun(3)};
    for (int i = 0; i < 8; ++i) {
        script.push_back(postKey(keyBackspace));
        // Read in a step of its own, since the script is built before the run starts. The eighth
        // press goes from scene 7 back to 0.
        script.push_back(then([&] { scenes.push_back(world.sceneNumber); }));
    }
    script.push_back(then([&] { EXPECT_EQ(bodySnapshot(), start); }));
    script.push_back(postKey(keyEscape));
    EXPECT_EQ(run(script), 0);
    EXPECT_THAT(scenes, ElementsAre(1, 2, 3, 4, 5, 6, 7, 0));
}

TEST_F(ShellRun, EnterRebuildsTheCurrentScene) {
    std::vector<float> built;
    EXPECT_EQ(run({postKey(keyBackspace), postKey(keyBackspace), postKey(keyBackspace),
                   then([&] { built = bodySnapshot(); }), activate(), framesRun(10),
                   then([&] { EXPECT_NE(bodySnapshot(), built); }), postKey(keyEnter), then([&] {
                       EXPECT_EQ(world.sceneNumber, 3);
                       EXPECT_EQ(bodySnapshot(), built);
                   }),
                   postKey(keyEscape)}),
              0);
}

TEST_F(ShellRun, KeysWithoutACommandChangeNothing) {
    std::vector<float> before;
    // Deactivated first: no frame can then move the bodies, so a changed snapshot could come only
    // from a key or the message.
    std::vector<Step> script = {activate(), framesRun(2), activate(false),
                                then([&] { before = bodySnapshot(); })};
    for (unsigned key : {37u, 40u, unsigned{'A'}, unsigned{'0'}, 112u, 255u}) {
        script.push_back(postKey(key));
    }
    script.push_back(postMessageStep(0x0102 /* a message nobody handles */, 'a'));
    script.push_back(then([&] {
        EXPECT_EQ(bodySnapshot(), before);
        EXPECT_EQ(world.sceneNumber, 0);
    }));
    script.push_back(postKey(keyEscape));
    EXPECT_EQ(run(script), 0);
}

// elapsedMs is refreshed first, across a wrap of the 32-bit clock, and the
// sound gates are cleared before the frame is drawn.
TEST_F(ShellRun, FrameIsDrawnOnTheClockRefreshedAcrossItsWrap) {
    // Set before run, so that the program starts from this value. The frame's clock of 0x100 then
    // lies 512 ms later, as the unsigned subtraction wraps: 0x100 - 0xFFFFFF00 = 0x200.
    setManualClock(0xFFFFFF00u);
    EXPECT_EQ(
        run({then([] { setManualClock(0x100); }), activate(), framesRun(1), postKey(keyEscape)}),
        0);
    EXPECT_THAT(probes.elapsedAtFrames, ElementsAre(512));
}
