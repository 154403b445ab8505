// While the application is inactive the loop blocks in waitMessage: no frame
// runs and the process uses next to no processor time.
#include "tests/harness/program_run.h"

#include "app/shell.h"
#include "base/shell_values.h"
#include "platform/graphics/graphics_recording.h"
#include "platform/sound_recording.h"
#include "platform/window/window_hooks.h"
#include "platform/window/window_scripted.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// User and system time of the whole process, all threads together, in seconds: 1.2 s of user time
// and 0.3 s of system time give 1.5.
double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// rfind from position 0 can match only at the very start of the text. The count runs over the
// whole recording, so the caller subtracts an earlier count.
int presents() {
    int count = 0;
    for (const RecordedCall& call : recordedGraphicsCalls()) {
        count += call.text.rfind("present", 0) == 0;
    }
    return count;
}

TEST(InactiveMeansIdle, NoFrameAndNoProcessorTimeForASecond) {
    ASSERT_TRUE(enterDefaultAssets());
    resetScriptedWindow();
    resetGraphicsRecording();
    resetSoundRecording();
    for (const char* file :
         {"background.png", "ball.png", "woodcircle.png", "spring.png", "stick.png"}) {
        addRecordedPicture(file, 64, 64);
    }

    bool deactivated = false;
    bool measuring = false;
    Clock::time_point start;
    double processorAtStart = 0.0, processorUsed = 0.0;
    int presentsAtStart = 0, presentsDuring = 0;
    int busyPeeks = 0, waitsAtStart = 0, waits = 0;

    const int code = runGameMain([&] {
        if (!deactivated) {
            deactivated = true;
            postMessage(mainWindow, messageActivateApp, 0, 0);
            return;
        }
        // The baselines are taken one hook call after the deactivation is posted, so start-up work
        // stays out of the measurement. This call goes on to the checks below and may itself count
        // as a peek, which is why one busy peek is allowed.
        if (!measuring) {
            measuring = true;
            start = Clock::now();
            processorAtStart = processorSeconds();
            presentsAtStart = presents();
            waitsAtStart = scriptedWaits();
        }
        // The differences are taken before closeProgram, so that shutting down is not measured.
        if (Clock::now() - start >= std::chrono::seconds(1)) {
            processorUsed = processorSeconds() - processorAtStart;
            presentsDuring = presents() - presentsAtStart;
            waits = scriptedWaits() - waitsAtStart;
            closeProgram();
            return;
        }
        // Naps of 5 ms let the second pass in at most about 200 calls at almost no processor time;
        // spinning here would itself break the 0.1 s limit.
        if (scriptedWaiting()) {
            // Nothing arrives: the window system keeps the process asleep.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } else {
            ++busyPeeks; // the loop looked at an empty queue instead of waiting
        }
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(presentsDuring, 0);
    EXPECT_GE(waits, 1);
    EXPECT_LE(busyPeeks, 1) << "the loop polls while inactive";
    EXPECT_LT(processorUsed, 0.1) << "seconds of processor time in one idle second";
}

} // namespace
