// A session as a recording: what a replay needs to give the same frames,
// sound and trace as the session itself. The simulation is deterministic, so
// that is the window size, every key with the frame it fell before and the
// elapsedMs it saw (the kick's seed), and the number of frames. Kept as a
// small line-based text (docs/recordings.md):
//   verlet-recording 1
//   window 1024 768
//   key 21 space 316
//   end 1200
// Written a line at a time, so that a session that is killed leaves a file
// that reads up to its last whole line; read whole, and refused with the
// number of the first line that is wrong.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int recordingVersion = 1;
// A day and more at 60 frames a second; the capture tool's own bound.
constexpr int maxRecordingFrames = 100000000;
constexpr std::size_t maxRecordingKeys = 1000000;
constexpr std::uint64_t maxRecordingBytes = 64ull << 20;

struct RecordedKey {
    int frame;              // it fell just before this frame (frames count from 1)
    unsigned keyCode;       // keySpace, keyEnter or keyBackspace
    std::int32_t elapsedMs; // what the program's elapsedMs held when it came
};

struct Recording {
    int width = 0;
    int height = 0;
    std::vector<RecordedKey> keys; // in the order they came
    int frames = 0;                // the frames the session ran
};

// The name a recording gives a key ("space"); null for a key it cannot hold
// (Escape ends a session and is not recorded; other keys do nothing).
const char* recordedKeyName(unsigned keyCode);

// The lines, each with its line feed.
std::string recordingHeader(int width, int height);
std::string recordingKeyLine(const RecordedKey& key);
std::string recordingEndLine(int frames);

// Reads a whole recording. Returns "" and fills recording, or one line
// "line N: what is wrong" and leaves recording as it was.
std::string parseRecording(const std::string& text, Recording* recording);

// The same from a file, which must be a regular file of at most
// maxRecordingBytes. A file that cannot be read gives its reason.
std::string readRecordingFile(const char* path, Recording* recording);
