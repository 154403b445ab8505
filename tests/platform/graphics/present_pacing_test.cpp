// The pacing rule on a fake clock: retraces at a table of display rates,
// seen one by one as the browser's animation frames are, and the same rates
// waited out by the clock as a present without a retrace wait does.
#include "platform/graphics/present_pacing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct Rate {
    double hertz; // 0: the frame limit off, retraces at uneven short intervals
    bool given;   // the present knows the rate (the desktop's display mode)
};

const Rate rates[] = {{50, true},  {59.94, true}, {60, true},   {75, true},   {90, true},
                      {100, true}, {120, true},   {144, true},  {165, true},  {240, true},
                      {50, false}, {75, false},   {144, false}, {240, false}, {0, false}};

std::string name(const Rate& rate) {
    return (rate.hertz > 0 ? std::to_string(rate.hertz) + " Hz" : std::string("limit off")) +
           (rate.given ? " given" : " measured");
}

// Retrace times from a phase that is not a due time.
struct Display {
    double hertz;
    std::uint32_t seed = 12345;
    double time = 0.0123;
    int count = 0;
    double next() {
        if (hertz > 0) {
            return 0.0123 + double(count++) / hertz;
        }
        seed = seed * 1664525u + 1013904223u; // 0.2 to 3 ms apart
        time += 0.0002 + 0.0028 * double(seed >> 8) / double(1u << 24);
        return time;
    }
};

struct RetraceRun {
    std::vector<double> frameTimes; // when each frame ran
    std::vector<int> framesPerRetrace;
};

// Frames per retrace as a present that sees each retrace runs them.
RetraceRun runOnRetraces(const Rate& rate, double seconds) {
    PresentPacing pacing;
    startPresentPacing(&pacing, rate.given ? rate.hertz : 0);
    Display display{rate.hertz};
    RetraceRun run;
    for (double t = display.next(); t < 0.0123 + seconds; t = display.next()) {
        noteRetrace(&pacing, t);
        int frames = 0;
        while (frameRunsAt(&pacing, t)) {
            run.frameTimes.push_back(t);
            ++frames;
            EXPECT_LE(frames, 3) << name(rate) << " at " << t;
            if (frames > 3) {
                break;
            }
        }
        run.framesPerRetrace.push_back(frames);
    }
    return run;
}

int framesBefore(const RetraceRun& run, double seconds) {
    int count = 0;
    for (double t : run.frameTimes) {
        count += t < 0.0123 + seconds ? 1 : 0;
    }
    return count;
}

TEST(PresentPacing, SixtyStepsASecondAtEveryRateOnItsRetraces) {
    for (const Rate& rate : rates) {
        RetraceRun run = runOnRetraces(rate, 10.0);
        bool everyRetrace = rate.hertz >= 55 && rate.hertz <= 65;
        double expected = everyRetrace ? rate.hertz : 60.0;
        EXPECT_NEAR(framesBefore(run, 10.0), 600.0, 6.0) << name(rate) << ": 10 s";
        EXPECT_NEAR(framesBefore(run, 10.0), 10 * expected, 1.0) << name(rate);
        EXPECT_NEAR(framesBefore(run, 1.0), 60.0, 3.0) << name(rate) << ": first second";
        EXPECT_NEAR(framesBefore(run, 0.5), 30.0, 1.5) << name(rate) << ": first half second";
    }
}

// 55 to 65 Hz: one frame on every retrace, from the first one on where the
// rate is given, once it is measured otherwise.
TEST(PresentPacing, NearSixtyHertzRunsOneFramePerRetrace) {
    for (const Rate& rate : {Rate{59.94, true}, Rate{60, true}, Rate{59.94, false}}) {
        RetraceRun run = runOnRetraces(rate, 2.0);
        for (std::size_t i = rate.given ? 0 : 10; i < run.framesPerRetrace.size(); ++i) {
            ASSERT_EQ(run.framesPerRetrace[i], 1) << name(rate) << ", retrace " << i;
        }
    }
}

// Above 60 Hz a frame runs on the first retrace at or after its due time:
// shown frames are floor or ceil(rate / 60) retraces apart, never two on one.
// Below, a retrace runs one or two.
TEST(PresentPacing, FramesRunOnTheFirstRetraceAtOrAfterTheirDueTime) {
    for (const Rate& rate : rates) {
        if (rate.hertz == 0) {
            continue;
        }
        RetraceRun run = runOnRetraces(rate, 3.0);
        double perFrame = rate.hertz / 60.0;
        if (rate.hertz >= 55 && rate.hertz <= 65) {
            perFrame = 1;
        }
        int gap = 0;
        bool first = true;
        for (std::size_t i = 20; i < run.framesPerRetrace.size(); ++i) {
            int frames = run.framesPerRetrace[i];
            if (perFrame >= 1) {
                ASSERT_LE(frames, 1) << name(rate) << ", retrace " << i;
                ++gap;
                if (frames == 1) {
                    if (!first) {
                        ASSERT_GE(gap, int(std::floor(perFrame + 1e-9))) << name(rate) << " " << i;
                        ASSERT_LE(gap, int(std::ceil(perFrame - 1e-9))) << name(rate) << " " << i;
                    }
                    first = false;
                    gap = 0;
                }
            } else {
                ASSERT_GE(frames, 1) << name(rate) << ", retrace " << i;
                ASSERT_LE(frames, 2) << name(rate) << ", retrace " << i;
            }
        }
    }
}

// A present without a retrace wait: frames run when nextFrameByClock says,
// each taking `drawSeconds` to draw.
struct ClockRun {
    int frames = 0;
    int shown = 0;
    std::vector<double> starts;
};

ClockRun runByClock(double hertz, double seconds, double drawSeconds) {
    PresentPacing pacing;
    startPresentPacing(&pacing, hertz);
    ClockRun run;
    double now = 5.0;
    while (now < 5.0 + seconds) {
        run.starts.push_back(now);
        ++run.frames;
        ClockPlan plan = nextFrameByClock(&pacing, now + drawSeconds);
        run.shown += plan.showFrame ? 1 : 0;
        EXPECT_GE(plan.nextFrameAt, now + drawSeconds);
        now = plan.nextFrameAt;
    }
    return run;
}

TEST(PresentPacing, SixtyStepsASecondWaitedOutByTheClock) {
    for (const Rate& rate : rates) {
        double hertz = rate.given ? rate.hertz : 0;
        ClockRun run = runByClock(hertz, 10.0, 0.002);
        double expected = hertz >= 55 && hertz <= 65 ? hertz : 60.0;
        EXPECT_NEAR(run.frames, 10 * expected, 2.0) << name(rate);
        ClockRun first = runByClock(hertz, 1.0, 0.002);
        EXPECT_NEAR(first.frames, 60.0, 3.0) << name(rate) << ": first second";
        // Faster displays show every frame; slower ones drop one now and then.
        if (hertz >= 55) {
            EXPECT_EQ(run.shown, run.frames) << name(rate);
        } else if (hertz > 0) {
            EXPECT_NEAR(run.shown, 10 * hertz, 2.0) << name(rate);
        }
    }
}

// After a long stall no more than the allowance (one refresh period, at
// least a step; two steps while the rate is not known) is caught up, and the
// frames after it come a step apart again.
TEST(PresentPacing, ALongStallBringsNoRushAfterIt) {
    for (double hertz : {0.0, 60.0, 144.0}) {
        PresentPacing pacing;
        startPresentPacing(&pacing, hertz);
        double now = 1.0;
        while (now < 2.0) {
            now = nextFrameByClock(&pacing, now + 0.001).nextFrameAt;
        }
        now += 0.5; // a frame that took half a second
        int atOnce = 0;
        ClockPlan plan = nextFrameByClock(&pacing, now);
        while (plan.nextFrameAt <= now) {
            ++atOnce;
            plan = nextFrameByClock(&pacing, now);
        }
        // The frame that was due anyway, and what is caught up.
        EXPECT_LE(atOnce, hertz > 0 ? 2 : 3) << hertz << " Hz";
        double previous = plan.nextFrameAt;
        for (int i = 0; i < 10; ++i) {
            plan = nextFrameByClock(&pacing, previous + 0.001);
            // On 144 Hz retraces, 2 or 3 of them apart.
            EXPECT_NEAR(plan.nextFrameAt - previous, 1.0 / 60, 0.0045) << hertz << " Hz";
            previous = plan.nextFrameAt;
        }
    }
}

// A frame now and then that runs a little late (drawn in 20 ms) costs no
// step: the schedule is kept and the next frames catch up.
TEST(PresentPacing, AFrameALittleLateCostsNoStep) {
    for (double hertz : {0.0, 75.0, 144.0, 240.0}) {
        PresentPacing pacing;
        startPresentPacing(&pacing, hertz);
        double now = 1.0;
        int frames = 0;
        for (; now < 11.0; ++frames) {
            double draw = frames % 10 == 0 ? 0.020 : 0.001;
            now = nextFrameByClock(&pacing, now + draw).nextFrameAt;
        }
        EXPECT_NEAR(frames, 600, 2) << hertz << " Hz";
    }
}

} // namespace
