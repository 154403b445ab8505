// Requests from outside to end the program: on POSIX systems SIGTERM, SIGINT,
// SIGHUP and SIGQUIT (the terminal's quit key). The first request starts the normal
// shutdown, as the window's close box would; one that comes before the window exists is kept until
// it does. A program that has not ended 2 s after its event loop could be told is stuck in a call
// that does not return (a sound or window server that stopped answering, a modal box), so it is
// ended at once with exit code 1 and one line on standard error, without any further call into the
// library it is stuck in; a second request at least 0.5 s after the first ends it at once the same
// way (an earlier one is the same request sent twice). Children the program starts (the error box
// is drawn by one) end with it, however it ends. A crash (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT)
// says so in one line on standard error, with the signal and whether it happened in the program's
// own code or in a library it called; the children go too, and the process
// ends as the signal ends it.
//
// What a backend defines: the functions below. stop_signals_posix.cpp serves
// POSIX systems and wakes a loop blocked in SDL; a system without such
// requests may define them to do nothing and to report none.
#pragma once

// Called first thing in main, before any library starts a thread. programName
// begins the line written when the program is ended at once.
void watchStopSignals(const char* programName);

// The signal number of the first request, 0 while none came.
int stopSignalReceived();

// A short name of the signal ("SIGTERM"), for messages.
const char* stopSignalName(int signalNumber);
