// Windows: a program of the graphical subsystem often starts without standard
// streams, and the C library then writes into nothing rather than into a file
// a library opened, so there is nothing to open in their place.
#include "platform/standard_streams.h"

void openClosedStandardStreams() {}

bool standardStreamWasClosed(int) {
    return false;
}
