#include "app/session.h"
#include "app/shell.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

// The page's "download this session": the recording so far, as text, ended
// as if the session ended now. Valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* verletSessionText() {
    static std::string text;
    text = sessionText();
    return text.c_str();
}

// The browser's entry point. The session is always recorded, in memory, for
// the page to hand out. Under Asyncify a main that has waited for the page
// returns to nobody, so its exit code goes to exit() here: that runs the
// exit-list clean-ups and tells the page that the program has ended.
int main() {
    recordSessionInMemory();
    std::exit(runProgram(1));
}
