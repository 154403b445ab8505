// After the first frame of a scene, frames allocate nothing: 1,000 frames of
// every scene, with kicks, on the recording graphics and sound layers.
#include "tests/app/allocation_counter.h"
#include "tests/harness/program_run.h"

#include "app/shell.h"
#include "physics/impulses.h"
#include "physics/world.h"
#include "platform/clock_manual.h"
#include "platform/graphics/graphics_recording.h"
#include "platform/sound_recording.h"
#include "platform/window/window_scripted.h"
#include "scenes/scenes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

constexpr int framesPerScene = 1000;
constexpr int kickEvery = 150; // frames; the kicks send bodies into every edge

void preparePictures() {
    addRecordedPicture("background.png", 1024, 768);
    addRecordedPicture("ball.png", 64, 64);
    addRecordedPicture("woodcircle.png", 64, 64);
    addRecordedPicture("spring.png", 256, 32);
    addRecordedPicture("stick.png", 256, 16);
}

// Escapes, so that the compiler keeps the allocation.
int* volatile ours = nullptr;

struct SceneCount {
    int allocations = -1;
    std::string stacks;
};

TEST(AllocationCounter, CountsOursAndLeavesOutTheLayers) {
    resetGraphicsRecording();
    startCountingAllocations();
    ours = new int(1);
    setStreamSource(nullptr, nullptr, 20); // the recording layer logs it on the heap
    stopCountingAllocations();
    delete ours;
    EXPECT_EQ(countedAllocations(), 1) << countedAllocationStacks();
}

TEST(NoAllocationPerFrame, ThousandFramesOfEverySceneWithKicks) {
    ASSERT_TRUE(enterDefaultAssets());
    resetScriptedWindow();
    resetGraphicsRecording();
    resetSoundRecording();
    preparePictures();
    std::uint32_t clock = 0;
    setManualClock(clock);

    SceneCount counts[sceneCount];
    const int code = runGameMain([&] {
        for (int scene = 0; scene < sceneCount; ++scene) {
            world.sceneNumber = scene;
            restartScene(); // a restart allocates the new scene: not counted
            runFrame();
            clearRecordedGraphicsCalls();
            startCountingAllocations();
            for (int frame = 0; frame < framesPerScene; ++frame) {
                if (frame % kickEvery == kickEvery / 2) {
                    kickGroups();
                }
                clock += 16;
                setManualClock(clock);
                runFrame();
            }
            stopCountingAllocations();
            counts[scene] = {countedAllocations(), countedAllocationStacks()};
        }
        closeProgram();
    });
    EXPECT_EQ(code, 0);
    EXPECT_GT(soundCallsStartingWith("play").size(), 0u) << "no hit ever asked for a sound";
    for (int scene = 0; scene < sceneCount; ++scene) {
        EXPECT_EQ(counts[scene].allocations, 0) << "scene " << scene << "\n"
                                                << counts[scene].stacks;
    }
}

} // namespace
