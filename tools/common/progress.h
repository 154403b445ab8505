// How far a long run is, on standard error when that is a terminal: one line
// "frame 1200 of 3600 (33%), 0:12 gone, 0:24 to go", rewritten in place a few
// times a second and erased at the end, so that nothing of it stays in the
// terminal or reaches a file or pipe.
#pragma once

struct Progress {
    bool shown = false; // standard error is a terminal
    int total = 0;
    double startSeconds = 0;
    double lastShownSeconds = 0;
    int width = 0; // of the line last written, to erase it
};

Progress startProgress(int total);
// After frame done of the total: rewritten when a quarter second has passed
// since the last line (or the start).
void showProgress(Progress* progress, int done);
// Erases the line, before anything else is written to standard error.
void endProgress(Progress* progress);
