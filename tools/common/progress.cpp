/*
 * Keeps a one-line progress display on standard error. startProgress decides once whether anything
 * is shown, showProgress redraws at limited intervals and remembers the width of its line, and
 * endProgress uses that width to blank it.
 */
#include "tools/common/progress.h"

#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {

double secondsNow() {
    using namespace std::chrono;
    // The steady clock never goes back, so a change of the system time does not disturb the
    // intervals.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// "1:05" or "1:02:05".
void formatTime(char* text, std::size_t size, double seconds) {
    // Rounds to the nearest second, so 59.6 shows as "1:00"; negative times show as zero.
    const long whole = seconds < 0 ? 0 : static_cast<long>(seconds + 0.5);
    if (whole >= 3600) {
        std::snprintf(text, size, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    } else {
        std::snprintf(text, size, "%ld:%02ld", whole / 60, whole % 60);
    }
}

} // namespace

Progress startProgress(int total) {
    Progress progress;
    progress.shown = isatty(STDERR_FILENO) == 1;
    progress.total = total;
    progress.startSeconds = secondsNow();
    // The first line waits too: what start-up says comes before it.
    progress.lastShownSeconds = progress.startSeconds;
    return progress;
}

void showProgress(Progress* progress, int done) {
    if (!progress->shown) {
        return;
    }
    const double now = secondsNow();
    // Applies to the last frame too, so the line may never reach 100%.
    if (now - progress->lastShownSeconds < 0.25) {
        return;
    }
    progress->lastShownSeconds = now;
    const double gone = now - progress->startSeconds;
    char goneText[24], leftText[24] = "?";
    formatTime(goneText, sizeof goneText, gone);
    if (done > 0) {
        // Assumes the remaining frames take as long as the average so far: 12 seconds for 1200 of
        // 3600 frames gives 12 / 1200 * 2400 = 24. Before the first frame there is no average, and
        // the "?" stays.
        formatTime(leftText, sizeof leftText, gone / done * (progress->total - done));
    }
    const int percent =
        progress->total > 0 ? static_cast<int>(100.0 * done / progress->total) : 100;
    char line[160];
    const int width = std::snprintf(line, sizeof line, "frame %d of %d (%d%%), %s gone, %s to go",
                                    done, progress->total, percent, goneText, leftText);
    // Written over the last one; spaces cover what a longer one left.
    std::fprintf(stderr, "\r%s%*s", line, progress->width > width ? progress->width - width : 0,
                 "");
    std::fflush(stderr);
    progress->width = width;
}

void endProgress(Progress* progress) {
    // A width of 0 means that no line was drawn, so there is nothing to erase.
    if (progress->shown && progress->width > 0) {
        std::fprintf(stderr, "\r%*s\r", progress->width, "");
        std::fflush(stderr);
    }
    progress->width = 0;
    // Later showProgress calls now draw nothing.
    progress->shown = false;
}
