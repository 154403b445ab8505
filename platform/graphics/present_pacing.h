// The one pacing rule of every present (the SDL OpenGL present, the
// Direct3D 9 present, the browser's): the simulation runs one step per frame,
// and frames are held to 60 a second on every display.
//
// - On a display of 55 to 65 Hz a frame runs on every retrace.
// - At any other rate, and while the rate is not known, frames are due 1/60 s
//   apart on a running schedule, and a frame runs on the first retrace at or
//   after its due time, to be shown there. On a display slower than 60 Hz two
//   frames can be due by one retrace: both run on it and only the second is
//   shown.
// - A frame late by up to one refresh period (at least 1/60 s) keeps the
//   schedule, so the average stays exact; a later one moves the schedule up,
//   so that no more than that period is caught up after it.
// - Where the present sees no retrace (a driver without a retrace wait, the
//   browser's frame limit off), the frames wait out their due times by the
//   clock; with the display's rate known, on the retraces it would give.
//
// Pure logic: times are seconds on any steady clock the caller keeps to.
//
// A present that sees each retrace (the browser's animation frames) calls
// noteRetrace and then frameRunsAt for each one; while frameRunsAt answers
// true, a frame runs on that retrace (ask again after each: a second one may
// be due).
//
// A present that waits by the clock calls nextFrameByClock after it has drawn
// a frame: the answer says whether to show that frame (not when the next one
// runs on the same retrace) and when the next one runs. Where the driver
// does wait for the retrace and keepsEveryRetrace holds, the swap alone
// paces and no clock wait is needed.
#pragma once

struct PresentPacing {
    double refreshSeconds; // 0 while the display's rate is not known
    bool rateMeasured;     // taken from noteRetrace's intervals, not given
    bool started;          // a frame has run
    double nextDue;        // the due time of the next frame
    double lastRetrace;    // the retrace the last frame ran on
    double gridStart;      // a retrace of the clock's own, for nextFrameByClock
    bool retraceSeen;
    double seenRetrace;   // the last retrace noteRetrace was given
    double intervals[16]; // between retraces noteRetrace was given, ring
    int intervalCount;
};

// What a present that waits by the clock does with the frame it has drawn.
struct ClockPlan {
    bool showFrame;     // false: the next frame runs on the same retrace, on schedule
    double nextFrameAt; // when the next frame runs; at once when already past
};

constexpr double pacedStepSeconds = 1.0 / 60.0;

// A new schedule; refreshHz 0 when the rate is not known (yet).
void startPresentPacing(PresentPacing* pacing, double refreshHz);
// The display's rate as it becomes known, or changes; 0: not known.
void setPacingRefreshRate(PresentPacing* pacing, double refreshHz);
// The display's rate, in Hz, as the pacing takes it; 0 while not known.
double pacingRefreshRate(const PresentPacing* pacing);
// True on a display of 55 to 65 Hz: a frame on every retrace.
bool keepsEveryRetrace(const PresentPacing* pacing);

// A retrace seen at `time`: without a given rate, the rate is measured from
// these (the median of the last intervals shorter than 0.25 s).
void noteRetrace(PresentPacing* pacing, double time);
// Whether the next frame runs on the retrace at `time` (the same one again
// after a frame ran on it, or a later one). True moves the schedule on.
bool frameRunsAt(PresentPacing* pacing, double time);

// For a present that waits by the clock, called at `now` once the frame
// is drawn.
ClockPlan nextFrameByClock(PresentPacing* pacing, double now);
