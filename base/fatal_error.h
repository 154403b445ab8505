// The one way a fatal error is reported. Any subsystem may call fatalError;
// what happens next is the handler's business, so that the renderer and the
// sprite loader need not know the shell. The program's shell installs a
// handler that tears the window down (its shutdown shows the box) or shows
// the box itself; tests install one that records the report.
#pragma once

constexpr int errorTextSize = 1024;

extern int errorFlag;                 // set by fatalError
extern char errorText[errorTextSize]; // the formatted message, zero-terminated
// What to fix, for the line that follows errorText on stderr (never in the
// box): the full path that was read and what is wrong with it; may be empty.
extern char errorDetail[errorTextSize];

// Receives errorText. It should end the process; if it returns, fatalError
// ends it with exit code 1 itself.
using FatalErrorHandler = void (*)(const char* text);

// Null restores the default, which writes the text to stderr.
void setFatalErrorHandler(FatalErrorHandler handler);

// printf-style; formats into errorText, sets errorFlag, calls the handler and
// ends the process with exit code 1.
[[noreturn]] void fatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// printf-style; formats the next fatal error's errorDetail. Called just before
// fatalError by whoever knows which file was wrong and why. A detail longer
// than the buffer keeps its start and its end (the file's name and the
// reason) and loses the middle, marked "...".
void noteErrorDetail(const char* format, ...) __attribute__((format(printf, 1, 2)));
