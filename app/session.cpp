// Recording and replaying a session. A recording's key holds the frame it
// falls before and the elapsedMs it saw, which seeds the kick; a replay gives
// each key that elapsedMs back, so that its kicks are the session's whatever
// the clock says.

#include "app/session.h"

#include "app/main_window.h"
#include "base/shell_values.h"
#include "platform/output_path.h"

#include <cerrno>
#include <cstdio>

int framesRun;

namespace {

struct Session {
    std::FILE* file = nullptr; // --record
    bool inMemory = false;
    int writeError = 0;
    std::string text; // what was recorded, when kept in memory
    bool replaying = false;
    Recording replay;
    std::string replayName;
    std::size_t nextKey = 0;
    std::string refusal; // why startSession refused the replay
    bool ended = false;
};

Session session;

void record(const std::string& line) {
    if (session.inMemory) {
        session.text += line;
    }
    if (!session.file || session.writeError) {
        return;
    }
    // Flushed line by line: a session that is killed leaves every whole line.
    if (std::fputs(line.c_str(), session.file) == EOF || std::fflush(session.file) != 0) {
        session.writeError = errno ? errno : EIO;
    }
}

} // namespace

int recordSessionTo(const char* path) {
    session.file = openInPlace(path);
    return session.file ? 0 : errno;
}

void recordSessionInMemory() {
    session.inMemory = true;
}

void replaySession(const Recording& recording, const std::string& name) {
    session.replaying = true;
    session.replay = recording;
    session.replayName = name;
}

std::string startSession() {
    if (session.replaying &&
        (session.replay.width != windowWidth || session.replay.height != windowHeight)) {
        session.refusal = session.replayName + ": recorded in a " +
                          std::to_string(session.replay.width) + " x " +
                          std::to_string(session.replay.height) +
                          " window, but the settings give " + std::to_string(windowWidth) + " x " +
                          std::to_string(windowHeight) + ": the bodies would not move as they did";
        return session.refusal;
    }
    record(recordingHeader(windowWidth, windowHeight));
    return "";
}

const std::string& sessionRefusal() {
    return session.refusal;
}

bool keyboardIgnored(unsigned key) {
    return session.replaying && key != keyEscape;
}

void noteSessionKey(unsigned key) {
    if (!session.replaying && recordedKeyName(key)) {
        record(recordingKeyLine({framesRun + 1, key, elapsedMs}));
    }
}

bool playKeysBeforeFrame() {
    if (!session.replaying) {
        return true;
    }
    const std::vector<RecordedKey>& keys = session.replay.keys;
    for (; session.nextKey < keys.size() && keys[session.nextKey].frame == framesRun + 1;
         ++session.nextKey) {
        elapsedMs = keys[session.nextKey].elapsedMs;
        handleKey(keys[session.nextKey].keyCode);
    }
    return framesRun < session.replay.frames;
}

void endSession() {
    if (session.ended) {
        return;
    }
    session.ended = true;
    record(recordingEndLine(framesRun));
    if (session.file) {
        if (std::fclose(session.file) != 0 && !session.writeError) {
            session.writeError = errno ? errno : EIO;
        }
        session.file = nullptr;
    }
}

int sessionWriteError() {
    return session.writeError;
}

std::string sessionText() {
    return session.ended ? session.text : session.text + recordingEndLine(framesRun);
}
