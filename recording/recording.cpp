/*
 * Turns a session of key presses into text and back. The text holds a version line, a window size
 * line, key lines and an end line. Writing is done by three functions that each return a piece of
 * text, which the caller must join in that order. Reading passes one line at a time to a handler
 * chosen by position or first word, with a Reader carrying the state between them. An empty string
 * means success; anything else is the message that stops the parse.
 */
#include "recording/recording.h"

#include "platform/regular_file.h"
#include "platform/window/window.h"
#include "settings/settings.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Serves both directions, name to code and code to name. A code must not be 0, which readKey takes
// for "no such name", and readKey's error message lists these names by hand, so a new entry needs
// a change there too.
const struct {
    const char* name;
    unsigned code;
} keyNames[] = {{"space", keySpace}, {"enter", keyEnter}, {"backspace", keyBackspace}};

const char* const magic = "verlet-recording";

// The words of one line, split at single spaces; an empty word (two spaces,
// a space at either end) makes the line unreadable.
bool splitWords(const std::string& line, std::vector<std::string>* words) {
    words->clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t space = line.find(' ', start);
        // With no space left, the length is npos and substr takes the rest of the line. "key 5"
        // gives "key", then "5" from position 4.
        words->push_back(line.substr(start, space == std::string::npos ? space : space - start));
        if (words->back().empty()) {
            return false;
        }
        if (space == std::string::npos) {
            return true;
        }
        start = space + 1;
    }
}

// A decimal number without sign but '-', from low to high.
bool readNumber(const std::string& text, long long low, long long high, long long* value) {
    // A lone "-" leaves no digits and is refused. The cap of 12 characters, sign included, keeps
    // the sum below from overflowing: the largest value it can reach is 999999999999. Leading
    // zeros pass, so "007" reads as 7.
    std::size_t at = text[0] == '-' ? 1 : 0;
    if (at >= text.size() || text.size() > 12) {
        return false;
    }
    long long number = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') {
            return false;
        }
        number = number * 10 + (text[at] - '0');
    }
    number = text[0] == '-' ? -number : number;
    if (number < low || number > high) {
        return false;
    }
    *value = number;
    return true;
}

// What must outlive a single line: the recording built so far, the number of the line being read,
// counted from 1 for messages, and whether the end line was accepted.
struct Reader {
    Recording recording;
    int line = 0;
    bool ended = false;
};

// The result is never empty, so callers can return it directly as a failure.
std::string wrong(const Reader& reader, const std::string& what) {
    return "line " + std::to_string(reader.line) + ": " + what;
}

std::string readVersion(Reader* reader, const std::vector<std::string>& words) {
    if (words[0] != magic || words.size() != 2) {
        return wrong(*reader, std::string("not a recording: the first line must be '") + magic +
                                  " " + std::to_string(recordingVersion) + "'");
    }
    long long version = 0;
    if (!readNumber(words[1], 0, INT_MAX, &version) || version != recordingVersion) {
        return wrong(*reader, "version '" + words[1] + "', but this program reads version " +
                                  std::to_string(recordingVersion));
    }
    return "";
}

std::string readWindow(Reader* reader, const std::vector<std::string>& words) {
    if (words[0] != "window" || words.size() != 3) {
        return wrong(*reader, "the second line must be 'window WIDTH HEIGHT'");
    }
    long long width = 0, height = 0;
    // The bounds are wide on purpose: "0" or "-5" is a whole number and should get the range
    // message below, not this one.
    if (!readNumber(words[1], LLONG_MIN / 10, LLONG_MAX / 10, &width) ||
        !readNumber(words[2], LLONG_MIN / 10, LLONG_MAX / 10, &height)) {
        return wrong(*reader, "the window size '" + words[1] + " " + words[2] +
                                  "' is not two whole numbers");
    }
    if (width < 1 || height < 1 || width > maxWindowSide || height > maxWindowSide) {
        return wrong(*reader, "the window size " + words[1] + " x " + words[2] +
                                  " is out of range: width and height must be from 1 to " +
                                  std::to_string(maxWindowSide));
    }
    reader->recording.width = static_cast<int>(width);
    reader->recording.height = static_cast<int>(height);
    return "";
}

std::string readKey(Reader* reader, const std::vector<std::string>& words) {
    if (words.size() != 4) {
        return wrong(*reader, "a key line must be 'key FRAME NAME ELAPSEDMS'");
    }
    long long frame = 0, ms = 0;
    // A key's frame is the one it comes before, so a key pressed after the last frame carries the
    // frame count plus one. That is why the limit is one past maxRecordingFrames.
    if (!readNumber(words[1], 1, maxRecordingFrames + 1ll, &frame)) {
        return wrong(*reader, "the key's frame '" + words[1] + "' is not from 1 to " +
                                  std::to_string(maxRecordingFrames + 1ll));
    }
    RecordedKey key{static_cast<int>(frame), 0, 0};
    for (const auto& known : keyNames) {
        key.keyCode = words[2] == known.name ? known.code : key.keyCode;
    }
    if (key.keyCode == 0) {
        return wrong(*reader, "unknown key '" + words[2] +
                                  "' (a recording holds space, enter "
                                  "and backspace)");
    }
    if (!readNumber(words[3], INT32_MIN, INT32_MAX, &ms)) {
        return wrong(*reader, "the key's elapsedMs '" + words[3] +
                                  "' is not a whole number from -2147483648 to 2147483647");
    }
    key.elapsedMs = static_cast<std::int32_t>(ms);
    const std::vector<RecordedKey>& keys = reader->recording.keys;
    // Equal frames are allowed, as several keys may fall between two frames. This order also lets
    // readEnd check just the last key.
    if (!keys.empty() && key.frame < keys.back().frame) {
        return wrong(*reader, "out of order: a key before frame " + words[1] +
                                  " after one before frame " + std::to_string(keys.back().frame));
    }
    // The keys between two frames all see the frame before them.
    if (!keys.empty() && key.frame == keys.back().frame && key.elapsedMs != keys.back().elapsedMs) {
        return wrong(*reader, "elapsedMs " + words[3] + " differs from the " +
                                  std::to_string(keys.back().elapsedMs) +
                                  " of the key before it, before the same frame");
    }
    // No frame has run yet, so no time can have passed.
    if (key.frame == 1 && key.elapsedMs != 0) {
        return wrong(*reader, "a key before the first frame sees elapsedMs 0, not " + words[3]);
    }
    // Tested before the push, so a recording may hold exactly maxRecordingKeys keys.
    if (keys.size() == maxRecordingKeys) {
        return wrong(*reader, "more than " + std::to_string(maxRecordingKeys) + " keys");
    }
    reader->recording.keys.push_back(key);
    return "";
}

std::string readEnd(Reader* reader, const std::vector<std::string>& words) {
    long long frames = 0;
    if (words.size() != 2 || !readNumber(words[1], 0, LLONG_MAX / 10, &frames)) {
        return wrong(*reader, "the end line must be 'end FRAMES'");
    }
    if (frames > maxRecordingFrames) {
        return wrong(*reader, words[1] + " frames is past the " +
                                  std::to_string(maxRecordingFrames) + " a recording may hold");
    }
    const std::vector<RecordedKey>& keys = reader->recording.keys;
    // After "end 10" a last key before frame 11 is accepted, as it came after the tenth frame, but
    // one before frame 12 is not.
    if (!keys.empty() && keys.back().frame > frames + 1) {
        return wrong(*reader, "out of order: the session ends after " + words[1] +
                                  " frames, before its key before frame " +
                                  std::to_string(keys.back().frame));
    }
    reader->recording.frames = static_cast<int>(frames);
    reader->ended = true;
    return "";
}

std::string readLine(Reader* reader, const std::string& line) {
    std::vector<std::string> words;
    // Comes before the split, so even an empty line after the end is reported as text after it.
    if (reader->ended) {
        return wrong(*reader, "text after the end line");
    }
    if (!splitWords(line, &words)) {
        return wrong(*reader, line.empty() ? "an empty line" : "words must be one space apart");
    }
    // The first two lines are chosen by position, whatever their first word, so a wrong start is
    // reported as such and not as an unknown line.
    if (reader->line == 1) {
        return readVersion(reader, words);
    }
    if (reader->line == 2) {
        return readWindow(reader, words);
    }
    if (words[0] == "key") {
        return readKey(reader, words);
    }
    if (words[0] == "end") {
        return readEnd(reader, words);
    }
    if (words[0] == "window" || words[0] == magic) {
        return wrong(*reader, "out of order: '" + words[0] + "' belongs at the start");
    }
    return wrong(*reader, "unknown line '" + words[0] + "' (key or end)");
}

} // namespace

// Returns null for a key that recordings do not hold; callers must check before using the name.
const char* recordedKeyName(unsigned keyCode) {
    for (const auto& known : keyNames) {
        if (known.code == keyCode) {
            return known.name;
        }
    }
    return nullptr;
}

std::string recordingHeader(int width, int height) {
    return std::string(magic) + " " + std::to_string(recordingVersion) + "\nwindow " +
           std::to_string(width) + " " + std::to_string(height) + "\n";
}

// A key without a name is written as "?", which readKey refuses as unknown. Callers should
// therefore pass keys that recordedKeyName knows.
std::string recordingKeyLine(const RecordedKey& key) {
    const char* name = recordedKeyName(key.keyCode);
    return "key " + std::to_string(key.frame) + " " + (name ? name : "?") + " " +
           std::to_string(key.elapsedMs) + "\n";
}

std::string recordingEndLine(int frames) {
    return "end " + std::to_string(frames) + "\n";
}

// Leaves *recording untouched on failure, since the result is built in the Reader and moved out at
// the end.
std::string parseRecording(const std::string& text, Recording* recording) {
    Reader reader;
    std::size_t start = 0;
    while (start < text.size()) {
        ++reader.line;
        const std::size_t feed = text.find('\n', start);
        // The last line needs its newline too: without it, "end 10" could be the start of "end
        // 100".
        if (feed == std::string::npos) {
            return wrong(reader, "cut off in the middle (the recording is truncated)");
        }
        std::string line = text.substr(start, feed - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back(); // a copy that went through a Windows editor
        }
        if (line.find('\0') != std::string::npos) {
            return wrong(reader, "not text");
        }
        if (std::string problem = readLine(&reader, line); !problem.empty()) {
            return problem;
        }
        start = feed + 1;
    }
    if (!reader.ended) {
        ++reader.line;
        return wrong(reader, reader.line == 1 ? "the file is empty: not a recording"
                                              : "missing: the recording is truncated (no end "
                                                "line: the session did not end normally)");
    }
    *recording = std::move(reader.recording);
    return "";
}

std::string readRecordingFile(const char* path, Recording* recording) {
    std::vector<unsigned char> bytes;
    if (!readRegularFile(path, maxRecordingBytes, &bytes)) {
        return std::string("cannot read it: ") + regularFileProblem();
    }
    // Built from the byte range and not from a C string, so zero bytes survive to be refused by
    // the parser.
    return parseRecording(std::string(bytes.begin(), bytes.end()), recording);
}
