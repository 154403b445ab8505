// The error box's text on standard error, the same for every window backend,
// so that it is seen where no box can be shown.
#pragma once

// The text, a line feed unless it ends with one, then the detail line (if
// any), flushed.
void writeErrorText(const char* text, const char* detail);
