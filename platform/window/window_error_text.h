// The texts the window backends show of an error, the same for every backend:
// the error box's text on standard error (so that it is seen where no box can
// be shown), the box's own text, and the detail of a window that could not be
// made.
#pragma once

#include <string>

// The text, a line feed unless it ends with one, then the detail line (if
// any), flushed.
void writeErrorText(const char* text, const char* detail);

// What the box shows: the text as its first line and, below it, the detail
// line when there is one, broken into lines of at most 90 bytes, so that the
// box stays within the screen.
std::string errorBoxText(const char* text, const char* detail);

// printf-style; what the last failed window creation tried and why it failed
// (the window system's own words, the display's name), which
// windowFailureDetail (window.h) returns. clearWindowFailureDetail empties it.
void noteWindowFailureDetail(const char* format, ...) __attribute__((format(printf, 1, 2)));
void clearWindowFailureDetail();
