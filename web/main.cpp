#include "app/session.h"
#include "app/shell.h"
#include "platform/window/window.h"
#include "recording/recording.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

namespace {

// Where the page puts a recording to replay (its "Replay a session").
const char* const replayFile = "/replay.txt";

// clang-format off
EM_JS(void, handSessionToPage, (const char* text), {
    Module.verletSession = UTF8ToString(text);
});

EM_JS(bool, pageGaveReplay, (), {
    return Module.verletReplayGiven === true;
});
// clang-format on

// A recording the page gave is played instead of a live session; one that
// cannot be replayed is shown in the error panel, and nothing runs.
bool prepareReplay() {
    if (!pageGaveReplay()) {
        return true;
    }
    Recording recording;
    const std::string problem = readRecordingFile(replayFile, &recording);
    if (!problem.empty()) {
        showErrorBox("The session cannot be replayed.", ("verlet-session: " + problem).c_str());
        return false;
    }
    replaySession(recording, "verlet-session");
    return true;
}

} // namespace

// The page's "Download this session": Module.verletSession becomes the
// recording so far, ended as if the session ended now.
extern "C" EMSCRIPTEN_KEEPALIVE void verletOfferSession() {
    handSessionToPage(sessionText().c_str());
}

// The browser's entry point. A live session is always recorded, in memory,
// and handed to the page as it ended, for a download after the end too.
// Under Asyncify a main that has waited for the page returns to nobody, so
// its exit code goes to exit() here: that runs the exit-list clean-ups and
// tells the page that the program has ended.
int main() {
    if (!prepareReplay()) {
        std::exit(1);
    }
    recordSessionInMemory();
    const int exitCode = runProgram(1);
    if (!sessionRefusal().empty()) {
        showErrorBox("The session cannot be replayed.", sessionRefusal().c_str());
        std::exit(1);
    }
    verletOfferSession();
    std::exit(exitCode);
}
