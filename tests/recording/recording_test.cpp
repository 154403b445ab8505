// The recording format: what the program writes reads back as it was, and a
// recording that is wrong anywhere is refused whole, naming the line.
#include "platform/window/window.h"
#include "recording/recording.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

const std::string header = "verlet-recording 1\nwindow 1024 768\n";

} // namespace

TEST(Recording, WhatIsWrittenReadsBackTheSame) {
    // Covers the edges a recording may hold: two keys before the same frame 55, which must share
    // elapsedMs 994, the smallest and largest int as times, and a key at 121, one past the 120
    // frames. Times may also fall from one frame to a later one. The smallest int is written as a
    // subtraction because 2147483648 alone does not fit an int.
    const RecordedKey keys[] = {{1, keySpace, 0},
                                {55, keySpace, 994},
                                {55, keyEnter, 994},
                                {90, keyBackspace, -2147483647 - 1},
                                {121, keySpace, 2147483647}};
    std::string text = recordingHeader(1024, 768);
    for (const RecordedKey& key : keys) {
        text += recordingKeyLine(key);
    }
    text += recordingEndLine(120);
    // Ties the writer to the handwritten header that the other tests build on.
    EXPECT_EQ(text.substr(0, header.size()), header);
    // The newline in front makes the match a whole line, not the tail of another.
    EXPECT_NE(text.find("\nkey 55 enter 994\n"), std::string::npos) << text;

    Recording read;
    ASSERT_EQ(parseRecording(text, &read), "");
    EXPECT_EQ(read.width, 1024);
    EXPECT_EQ(read.height, 768);
    EXPECT_EQ(read.frames, 120);
    // Stops the test on a wrong count, before the loop indexes both lists.
    ASSERT_EQ(read.keys.size(), std::size(keys));
    for (std::size_t i = 0; i < read.keys.size(); ++i) {
        EXPECT_EQ(read.keys[i].frame, keys[i].frame);
        EXPECT_EQ(read.keys[i].keyCode, keys[i].keyCode);
        EXPECT_EQ(read.keys[i].elapsedMs, keys[i].elapsedMs);
    }
}

TEST(Recording, ReadsWhatWentThroughAWindowsEditorAndSessionsOfNothing) {
    Recording read;
    // Carriage returns before the newlines are accepted. The size 1 x 8192 takes both ends of the
    // allowed range, and end 0 is a session without a frame.
    EXPECT_EQ(parseRecording("verlet-recording 1\r\nwindow 1 8192\r\nend 0\r\n", &read), "");
    EXPECT_EQ(read.height, 8192);
    EXPECT_TRUE(read.keys.empty());
    // The key that came after the last frame, with Escape.
    EXPECT_EQ(parseRecording(header + "key 8 space 100\nend 7\n", &read), "");
}

TEST(Recording, RefusesWhatIsWrongNamingTheLine) {
    const struct {
        std::string text;
        std::string problem;
    } cases[] = {
        {"", "line 1: the file is empty: not a recording"},
        {"verlet-recording 1\nwindow 1024 768\nkey 5 space 80\n",
         "line 4: missing: the recording is truncated (no end line: the session did not end "
         "normally)"},
        {"verlet-recording 1\nwindow 1024 768\nkey 5 spa",
         "line 3: cut off in the middle (the recording is truncated)"},
        {"<settings/>\n", "line 1: not a recording: the first line must be 'verlet-recording 1'"},
        {"verlet-recording 2\nwindow 1024 768\nend 1\n",
         "line 1: version '2', but this program reads version 1"},
        {"verlet-recording 1\nkey 1 space 0\nend 1\n",
         "line 2: the second line must be 'window WIDTH HEIGHT'"},
        {"verlet-recording 1\nwindow 0 768\nend 1\n",
         "line 2: the window size 0 x 768 is out of range: width and height must be from 1 to "
         "8192"},
        {"verlet-recording 1\nwindow 1024 8193\nend 1\n",
         "line 2: the window size 1024 x 8193 is out of range: width and height must be from 1 "
         "to 8192"},
        {"verlet-recording 1\nwindow 1024 x\nend 1\n",
         "line 2: the window size '1024 x' is not two whole numbers"},
        {header + "key 5 escape 80\nend 9\n",
         "line 3: unknown key 'escape' (a recording holds space, enter and backspace)"},
        {header + "key 5 left 80\nend 9\n",
         "line 3: unknown key 'left' (a recording holds space, enter and backspace)"},
        {header + "key 9 space 130\nkey 5 space 80\nend 9\n",
         "line 4: out of order: a key before frame 5 after one before frame 9"},
        {header + "key 12 space 180\nend 9\n",
         "line 4: out of order: the session ends after 9 frames, before its key before frame 12"},
        {header + "end 9\nwindow 1024 768\n", "line 4: text after the end line"},
        {header + "window 1024 768\nend 9\n",
         "line 3: out of order: 'window' belongs at the start"},
        {header + "key 5 space 80\nkey 5 enter 96\nend 9\n",
         "line 4: elapsedMs 96 differs from the 80 of the key before it, before the same frame"},
        {header + "key 1 space 16\nend 9\n",
         "line 3: a key before the first frame sees elapsedMs 0, not 16"},
        {header + "key 0 space 0\nend 9\n",
         "line 3: the key's frame '0' is not from 1 to 100000001"},
        {header + "key 5 space 2147483648\nend 9\n",
         "line 3: the key's elapsedMs '2147483648' is not a whole number from -2147483648 to "
         "2147483647"},
        {header + "key 5 space\nend 9\n", "line 3: a key line must be 'key FRAME NAME ELAPSEDMS'"},
        {header + "end 100000001\n",
         "line 3: 100000001 frames is past the 100000000 a recording may hold"},
        {header + "end -1\n", "line 3: the end line must be 'end FRAMES'"},
        {header + "end 99999999999999999999\n", "line 3: the end line must be 'end FRAMES'"},
        {header + "kick 5 space 80\nend 9\n", "line 3: unknown line 'kick' (key or end)"},
        {header + "\nend 9\n", "line 3: an empty line"},
        {header + "key  5 space 80\nend 9\n", "line 3: words must be one space apart"},
        {header + "end 9 \n", "line 3: words must be one space apart"},
        {header + std::string("end 9\0\n", 7), "line 3: not text"},
    };
    for (const auto& c : cases) {
        Recording read;
        // No parse can produce -5, since a negative count is refused, so finding it afterwards
        // shows that the failed parse did not store a frame count.
        read.frames = -5; // left as it was
        EXPECT_EQ(parseRecording(c.text, &read), c.problem) << c.text;
        EXPECT_EQ(read.frames, -5) << c.text;
    }
}

TEST(Recording, FilesThatAreNoRecordingAreNamedForWhatTheyAre) {
    Recording read;
    // Failures to open or accept the file carry no line number, unlike those of its text.
    EXPECT_EQ(readRecordingFile("/nonexistent/session.txt", &read),
              "cannot read it: No such file or directory");
    // This device never runs out of bytes, so it has to be refused by its kind; reading it to the
    // end would not finish.
    EXPECT_EQ(readRecordingFile("/dev/zero", &read), "cannot read it: not a regular file");
    const char* path = "recording-test-session.txt";
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before it is read back.
    std::ofstream(path) << header << "key 3 backspace 33\nend 4\n";
    EXPECT_EQ(readRecordingFile(path, &read), "");
    // With no key read, at throws and the test fails, where plain indexing would read past the
    // end.
    EXPECT_EQ(read.keys.at(0).keyCode, keyBackspace);
    std::remove(path);
}
