// The pacing rule of every present (see present_pacing.h).
#include "platform/graphics/present_pacing.h"

#include <algorithm>

namespace {

constexpr int intervalSlots = int(sizeof(PresentPacing::intervals) / sizeof(double));
// Enough intervals for a median that one slow frame does not move.
constexpr int intervalsForRate = 8;
// A longer gap (the program inactive, the page hidden) is no refresh interval.
constexpr double longestInterval = 0.25;
// Retraces and due times coincide on many displays (every second retrace at
// 120 Hz): a retrace a little before its due time, by jitter of the clock,
// still counts as the one at it. Far less than the distance between a
// retrace and a due time that do not coincide.
constexpr double unknownRateTolerance = 0.0005;

double tolerance(const PresentPacing* pacing) {
    return pacing->refreshSeconds > 0 ? pacing->refreshSeconds / 8 : unknownRateTolerance;
}

// How late a frame may run and keep the schedule: on a display slower than
// 60 Hz the first retrace at or after a due time can be nearly a refresh
// period after it. While the rate is not known, two steps.
double lateAllowance(const PresentPacing* pacing) {
    return pacing->refreshSeconds > 0 ? std::max(pacedStepSeconds, pacing->refreshSeconds)
                                      : 2 * pacedStepSeconds;
}

double medianInterval(const PresentPacing* pacing) {
    int count = std::min(pacing->intervalCount, intervalSlots);
    double sorted[intervalSlots];
    std::copy(pacing->intervals, pacing->intervals + count, sorted);
    std::sort(sorted, sorted + count);
    return sorted[count / 2];
}

void runFrameAt(PresentPacing* pacing, double time, double due) {
    // Late beyond the allowance: the schedule moves up, so that no more than
    // the allowance is caught up after this frame and no rush follows.
    if (time - due > lateAllowance(pacing)) {
        due = time - lateAllowance(pacing);
    }
    pacing->nextDue = due + pacedStepSeconds;
    pacing->lastRetrace = time;
}

} // namespace

void startPresentPacing(PresentPacing* pacing, double refreshHz) {
    *pacing = PresentPacing{};
    setPacingRefreshRate(pacing, refreshHz);
}

void setPacingRefreshRate(PresentPacing* pacing, double refreshHz) {
    pacing->refreshSeconds = refreshHz > 0 ? 1.0 / refreshHz : 0.0;
    pacing->rateMeasured = false;
}

double pacingRefreshRate(const PresentPacing* pacing) {
    return pacing->refreshSeconds > 0 ? 1.0 / pacing->refreshSeconds : 0.0;
}

bool keepsEveryRetrace(const PresentPacing* pacing) {
    double hertz = pacingRefreshRate(pacing);
    return hertz >= 55.0 && hertz <= 65.0;
}

void noteRetrace(PresentPacing* pacing, double time) {
    double gap = time - pacing->seenRetrace;
    if (pacing->retraceSeen && gap > 0 && gap < longestInterval) {
        pacing->intervals[pacing->intervalCount % intervalSlots] = gap;
        pacing->intervalCount += 1;
        bool given = pacing->refreshSeconds > 0 && !pacing->rateMeasured;
        if (!given && pacing->intervalCount >= intervalsForRate) {
            pacing->refreshSeconds = medianInterval(pacing);
            pacing->rateMeasured = true;
        }
    }
    pacing->retraceSeen = true;
    pacing->seenRetrace = time;
}

bool frameRunsAt(PresentPacing* pacing, double time) {
    if (!pacing->started) {
        pacing->started = true;
        pacing->gridStart = time;
        runFrameAt(pacing, time, time);
        return true;
    }
    if (keepsEveryRetrace(pacing)) {
        if (time <= pacing->lastRetrace + tolerance(pacing)) {
            return false; // this retrace has its frame
        }
        runFrameAt(pacing, time, time);
        return true;
    }
    if (pacing->nextDue > time + tolerance(pacing)) {
        return false;
    }
    runFrameAt(pacing, time, pacing->nextDue);
    return true;
}

ClockPlan nextFrameByClock(PresentPacing* pacing, double now) {
    if (!pacing->started) {
        frameRunsAt(pacing, now); // the frame just drawn ran now
    }
    const double previous = pacing->lastRetrace;
    if (frameRunsAt(pacing, previous)) {
        // The next frame is due by the retrace this one ran on: on schedule
        // (a display slower than 60 Hz) only the later one is shown; a frame
        // drawn so slowly that its retrace has passed is shown all the same.
        const double period =
            pacing->refreshSeconds > 0 ? pacing->refreshSeconds : pacedStepSeconds;
        return {now > previous + period, now};
    }
    const double period = pacing->refreshSeconds;
    if (keepsEveryRetrace(pacing)) {
        // No retrace to miss: the retraces' times are the due times, and a
        // frame the clock wakes late for keeps the schedule as any other.
        double due = pacing->lastRetrace + period;
        if (now - due > lateAllowance(pacing)) {
            due = now - lateAllowance(pacing);
        }
        pacing->lastRetrace = due;
        pacing->nextDue = due + pacedStepSeconds;
        return {true, std::max(due, now)};
    }
    if (period <= 0) {
        double at = std::max(now, pacing->nextDue);
        frameRunsAt(pacing, at);
        return {true, at};
    }
    // The retraces a display of this rate would give, from the first frame on.
    double index = std::max(0.0, (now - pacing->gridStart) / period);
    for (long step = long(index);; ++step) {
        double retrace = pacing->gridStart + double(step) * period;
        if (retrace >= now - tolerance(pacing) && frameRunsAt(pacing, retrace)) {
            return {true, std::max(retrace, now)};
        }
    }
}
