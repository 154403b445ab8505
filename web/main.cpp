#include "app/session.h"
#include "app/shell.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

namespace {

// clang-format off
EM_JS(void, handSessionToPage, (const char* text), {
    Module.verletSession = UTF8ToString(text);
});
// clang-format on

} // namespace

// The page's "Download this session": Module.verletSession becomes the
// recording so far, ended as if the session ended now.
extern "C" EMSCRIPTEN_KEEPALIVE void verletOfferSession() {
    handSessionToPage(sessionText().c_str());
}

// The browser's entry point. The session is always recorded, in memory, and
// handed to the page as it ended, for a download after the end too. Under
// Asyncify a main that has waited for the page returns to nobody, so its exit
// code goes to exit() here: that runs the exit-list clean-ups and tells the
// page that the program has ended.
int main() {
    recordSessionInMemory();
    const int exitCode = runProgram(1);
    verletOfferSession();
    std::exit(exitCode);
}
