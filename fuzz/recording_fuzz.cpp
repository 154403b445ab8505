// Fuzzes the recording reader, from a file as the program reads one. What it
// accepts must hold together (keys in frame order, within the session's
// frames, a window in range) and read back the same once written again.

#include "fuzz/fuzz_files.h"
#include "recording/recording.h"
#include "settings/settings.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

std::string written(const Recording& recording) {
    std::string text = recordingHeader(recording.width, recording.height);
    for (const RecordedKey& key : recording.keys) {
        text += recordingKeyLine(key);
    }
    return text + recordingEndLine(recording.frames);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Recording recording;
    const std::string problem =
        readRecordingFile(writeFuzzFile("session.txt", data, size), &recording);
    check(problem.empty() == (parseRecording(std::string(data, data + size), &recording).empty()));
    if (!problem.empty()) {
        check(problem.rfind("line ", 0) == 0 && problem.find('\n') == std::string::npos);
        return 0;
    }
    check(recording.width >= 1 && recording.width <= maxWindowSide);
    check(recording.height >= 1 && recording.height <= maxWindowSide);
    check(recording.frames >= 0 && recording.frames <= maxRecordingFrames);
    check(recording.keys.size() <= maxRecordingKeys);
    int frame = 1;
    for (const RecordedKey& key : recording.keys) {
        check(key.frame >= frame && key.frame <= recording.frames + 1);
        check(recordedKeyName(key.keyCode) != nullptr);
        frame = key.frame;
    }
    Recording again;
    const std::string text = written(recording);
    check(parseRecording(text, &again).empty() && written(again) == text);
    return 0;
}
