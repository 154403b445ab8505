/*
 * Runs the sound bank on a sound platform that only records: buffers are numbered from 1 in the
 * order they are made, and calls become lines of text. The tests build a bank from rows over two
 * tiny WAV files, then compare those lines, the stored samples and the bank's own fields. Failures
 * are set in soundScript before the step they should hit. A test with several cases stops the old
 * bank first, then resets the recording, sets the script and starts again, because a reset clears
 * both log and script.
 */
#include "sound/sound_bank.h"

#include "base/shell_values.h"
#include "platform/sound_recording.h"
#include "tests/sound/bank_fixture.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// The two tones differ in length, 4 and 6 samples, so bytes=4 or bytes=6 in a recorded line tells
// which file was loaded.
const std::string toneA = "\x10\x20\x30\x40";
const std::string toneB = "\x50\x60\x70\x80\x90\xa0";

class SoundBankTest : public ::testing::Test, public BankFixture {
  protected:
    // The BankFixture base is built before this body runs, so the files land in its scratch
    // folder.
    SoundBankTest() {
        resetSoundRecording();
        writeFile("a.wav", pcmWave(1, 22050, 8, toneA));
        writeFile("b.wav", pcmWave(1, 22050, 8, toneB));
    }
    // The bank is stopped before the reset, so that its release calls do not stay in the log for
    // the next test. The base destructor then finds no bank and does nothing more.
    ~SoundBankTest() override {
        stopBank();
        resetSoundRecording();
    }
    // Starts a bank on one level-0 set of <sound> rows.
    void startWithRows(const std::string& rows) {
        useSettings("<sounds level=\"0\">" + rows + "</sounds>");
        startBank();
    }
    // The calls made by what follows, without those of the start.
    void forgetCalls() { skipped = soundCalls().size(); }
    // skipped is an index into the log and a reset does not lower it. After resetSoundRecording,
    // call forgetCalls again before this, or the range would start past the end.
    Lines callsSince() const {
        const Lines& all = soundCalls();
        return Lines(all.begin() + static_cast<long>(skipped), all.end());
    }
    // Keeps the lines that begin with "play", leaving out the status questions that come before a
    // play.
    Lines playsSince() const {
        Lines plays;
        for (const std::string& line : callsSince()) {
            if (line.rfind("play", 0) == 0) {
                plays.push_back(line);
            }
        }
        return plays;
    }

    std::size_t skipped = 0;
};

TEST_F(SoundBankTest, LoadsEachRowInTheOrderOfItsSteps) {
    startWithRows("<sound file=\"a.wav\" copies=\"2\"/><sound file=\"b.wav\" copies=\"1\"/>");
    // A row's first buffer is created and filled before it is duplicated, so the duplicate needs
    // no lock of its own. Numbers run on across rows: #2 is the copy of the first row, and the
    // second row starts at #3.
    const Lines expected = {
        "open",
        "cooperative 2",
        "create #1 bytes=4 format=1,1,22050,22050,1,8 flags=2",
        "lock #1 0 4",
        "unlock #1 4 0",
        "duplicate #1 -> #2",
        "create #3 bytes=6 format=1,1,22050,22050,1,8 flags=2",
        "lock #3 0 6",
        "unlock #3 6 0",
    };
    EXPECT_EQ(soundCalls(), expected);
    EXPECT_EQ(cooperativeWindow(), mainWindow);
    EXPECT_EQ(soundBufferSamples(1), bytesOf(toneA));
    EXPECT_EQ(soundBufferSamples(2), bytesOf(toneA)); // the duplicate shares them
    EXPECT_EQ(soundBufferSamples(3), bytesOf(toneB));
    EXPECT_EQ(soundBank->soundCount, 2);
    EXPECT_EQ(soundBank->declaredCount, 2);
}

TEST_F(SoundBankTest, EveryBufferTakesTheFormatOfTheSettings) {
    struct FormatCase {
        const char* format; // the <sound> element under <settings>, if any
        const char* expected;
    };
    // An attribute that is left out keeps its default: 1 channel, 8 bits, rate 22050. The block
    // size is channels times bits over 8, rounded down, and the byte rate is that times the rate:
    // 3 channels of 12 bits make 36 bits, so 4 bytes, and 8000 * 4 = 32000.
    const FormatCase cases[] = {
        {"", "format=1,1,22050,22050,1,8"},
        {"<sound cps=\"2\" bps=\"16\" rate=\"44100\"/>", "format=1,2,44100,176400,4,16"},
        {"<sound rate=\"8000\"/>", "format=1,1,8000,8000,1,8"},
        {"<sound cps=\"3\" bps=\"12\" rate=\"8000\"/>", "format=1,3,8000,32000,4,12"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.format);
        // Stopping after the reset would put the old bank's release calls into the new case's log.
        stopBank();
        resetSoundRecording();
        useSettings(std::string(c.format) + "<sounds level=\"0\"><sound file=\"a.wav\"/></sounds>");
        startBank();
        const Lines creates = soundCallsStartingWith("create");
        ASSERT_EQ(creates.size(), 1u);
        EXPECT_NE(creates[0].find(c.expected), std::string::npos) << creates[0];
    }
}

TEST_F(SoundBankTest, RowsWithoutSamplesKeepTheirNumbersAndCopiesCarryOver) {
    const std::string cutName(63, 'n'); // a longer name must not open this file
    writeFile(cutName, pcmWave(1, 22050, 8, toneA));
    startWithRows("<sound file=\"missing.wav\" copies=\"3\"/>"
                  "<sound file=\"a.wav\"/>"
                  "<sound/>"
                  "<sound file=\"" +
                  cutName +
                  "x\" copies=\"2\"/>"
                  "<sound file=\"b.wav\"/>");
    ASSERT_EQ(soundBank->soundCount, 5);
    // A row without a copies attribute takes the count of the row before it, even if that row
    // loaded nothing: the 3 of the missing file reaches rows 1 and 2, and the 2 of the overlong
    // name reaches row 4.
    const int copies[] = {3, 3, 3, 2, 2};
    const bool hasCopies[] = {false, true, false, false, true};
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(soundBank->copyCounts[row], copies[row]);
        EXPECT_EQ(soundBank->buffers[row] != nullptr, hasCopies[row]);
    }
    EXPECT_EQ(liveSoundBuffers(), 3 + 2);

    forgetCalls();
    for (int row = 0; row < 5; ++row) {
        playSound(row);
    }
    // Row 1 owns #1 to #3 and row 4 owns #4 and #5, so these are the first copies of the two rows
    // that have samples.
    EXPECT_EQ(playsSince(), (Lines{"play #1", "play #4"}));
}

TEST_F(SoundBankTest, CopiesBelowOneCountAsOneAndTooManyEndInFewer) {
    // With 8 voices, the first two rows take #1 and #2 and the third takes #3. Five duplicates
    // fill #4 to #8 and the sixth is refused, which makes six duplicate calls. copyCounts still
    // holds maxCopiesPerRow for that row, not the six it got.
    soundScript().voiceLimit = 8;
    startWithRows("<sound file=\"a.wav\"/>" // the running count is still 0
                  "<sound file=\"a.wav\" copies=\"-5\"/>"
                  "<sound file=\"b.wav\" copies=\"2000000000\"/>");
    EXPECT_EQ(soundBank->copyCounts[0], 1);
    EXPECT_EQ(soundBank->copyCounts[1], 1);
    EXPECT_EQ(soundBank->copyCounts[2], maxCopiesPerRow);
    EXPECT_EQ(liveSoundBuffers(), 8);
    // The first refused duplicate ends the row's duplicating.
    EXPECT_EQ(soundCallsStartingWith("duplicate").back(), "duplicate #3 -> none");
    EXPECT_EQ(soundCallsStartingWith("duplicate").size(), 6u);

    forgetCalls();
    for (int frame = 0; frame < 7; ++frame) {
        // Without this the gate would allow just one play in the whole loop. No play is ended
        // here, so each frame needs another copy.
        clearSoundGates();
        playSound(2);
    }
    EXPECT_EQ(playsSince().size(), 6u); // six copies, and the seventh hit finds them busy
}

// The second row inherits 3 copies and owns #4 to #6. The gate belongs to a row, so row 0 still
// plays after row 1 was gated. In the next frame #4 is still busy and row 1 moves on to #5.
TEST_F(SoundBankTest, ARowStartsAtMostOncePerFrame) {
    startWithRows("<sound file=\"a.wav\" copies=\"3\"/><sound file=\"b.wav\"/>");
    forgetCalls();
    clearSoundGates();
    playSound(1);
    playSound(1);
    playSound(0);
    EXPECT_EQ(playsSince(), (Lines{"play #4", "play #1"}));

    clearSoundGates();
    playSound(1);
    playSound(1);
    EXPECT_EQ(playsSince(), (Lines{"play #4", "play #1", "play #5"}));
}

TEST_F(SoundBankTest, BusyCopiesDropTheHitButLeaveTheGateOpen) {
    startWithRows("<sound file=\"a.wav\" copies=\"2\"/>");
    clearSoundGates();
    playSound(0);
    clearSoundGates();
    playSound(0);
    forgetCalls();
    clearSoundGates();
    playSound(0);
    // Both copies are asked and both are busy, so nothing starts. The gate closes only when a copy
    // really starts, which lets the later hit in this frame through once #2 has ended.
    EXPECT_EQ(callsSince(), (Lines{"status #1", "status #2"}));
    EXPECT_EQ(soundBank->playedThisFrame[0], 0);

    endSoundBufferPlay(2);
    playSound(0); // later in the same frame
    EXPECT_EQ(playsSince(), (Lines{"play #2"}));
    EXPECT_EQ(soundBank->playedThisFrame[0], 1);
}

TEST_F(SoundBankTest, ACopyWhoseStatusFailsCountsAsBusy) {
    startWithRows("<sound file=\"a.wav\" copies=\"2\"/>");
    // Neither copy has been played, so the failing status alone keeps the row silent.
    soundScript().statusFails = true;
    forgetCalls();
    playSound(0);
    EXPECT_TRUE(playsSince().empty());
}

TEST_F(SoundBankTest, RowsOutsideTheLoadedOnesAreIgnored) {
    startWithRows("<sound file=\"a.wav\"/><sound file=\"b.wav\"/>");
    forgetCalls();
    // Two rows are loaded, so 2 is the first number past the end. No call at all may follow, not
    // even a status question.
    for (int row : {-1, 2, 3, 1000}) {
        playSound(row);
    }
    EXPECT_TRUE(callsSince().empty());
}

// A set without a level attribute does not count as level 0, so neither of these sets supplies
// rows.
TEST_F(SoundBankTest, WithoutALevelZeroSetThereAreNoRows) {
    useSettings("<sounds level=\"2\"><sound file=\"a.wav\"/></sounds>"
                "<sounds><sound file=\"b.wav\"/></sounds>");
    startBank();
    EXPECT_EQ(soundBank->declaredCount, 0);
    EXPECT_EQ(soundBank->soundCount, 0);
    forgetCalls();
    playSound(0);
    clearSoundGates();
    EXPECT_TRUE(callsSince().empty());
}

TEST_F(SoundBankTest, ABankWithoutADeviceDoesNothing) {
    struct NoDeviceCase {
        const char* name;
        bool openFails;
        Lines calls;
    };
    const NoDeviceCase cases[] = {
        {"no device", true, {"open"}},
        // The device that did open is closed at once: nothing else would.
        {"no cooperative level", false, {"open", "cooperative 2", "close"}},
    };
    for (const NoDeviceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No stopBank is needed before this reset, because each case ends with its own.
        resetSoundRecording();
        soundScript().openFails = c.openFails;
        soundScript().cooperativeLevelFails = !c.openFails;
        startWithRows("<sound file=\"a.wav\" copies=\"2\"/><sound file=\"b.wav\"/>");
        EXPECT_FALSE(soundBankReady(soundBank));
        // The rows are counted from the settings even without a device, but none of them is
        // loaded.
        EXPECT_EQ(soundBank->declaredCount, 2);
        EXPECT_EQ(soundBank->soundCount, 0);
        clearSoundGates();
        playSound(0);
        playSound(1);
        // Called directly because stopBank skips it when the bank is not ready; it must cope with
        // a bank that loaded nothing.
        releaseSounds();
        stopBank();
        EXPECT_EQ(soundCalls(), c.calls);
    }
}

TEST_F(SoundBankTest, ARowWhoseBufferCannotBeMadeIsSilent) {
    soundScript().createFails = true;
    startWithRows("<sound file=\"a.wav\" copies=\"2\"/>");
    EXPECT_EQ(soundBank->soundCount, 1);
    // The row keeps its array of copies, but each entry is null. The assertion guards the indexing
    // that follows, and playSound must pass over such entries without asking their status.
    ASSERT_NE(soundBank->buffers[0], nullptr);
    EXPECT_EQ(soundBank->buffers[0][0], nullptr);
    EXPECT_EQ(soundBank->buffers[0][1], nullptr);
    EXPECT_TRUE(soundCallsStartingWith("lock").empty());
    EXPECT_TRUE(soundCallsStartingWith("duplicate").empty());
    forgetCalls();
    playSound(0);
    EXPECT_TRUE(callsSince().empty());
}

// lostLocks is how many locks in a row report a lost buffer, and splitAt is where a lock is
// divided, 0 meaning not at all. Split at 4, the 6 bytes come as regions of 4 and 2, and both must
// be filled. A second loss after the one restore gives up, and a lock that fails otherwise is not
// restored; neither is followed by an unlock.
TEST_F(SoundBankTest, FillingRestoresALostBufferOnceAndCopiesBothRegions) {
    struct FillCase {
        const char* name;
        int lostLocks;
        bool lockFails;
        std::uint32_t splitAt;
        Lines calls;
        std::string samples;
    };
    // A buffer that was never filled reads as zeros in the recording, as many as toneB has
    // samples.
    const std::string silence(toneB.size(), '\0');
    const FillCase cases[] = {
        {"one region", 0, false, 0, {"lock #1 0 6", "unlock #1 6 0"}, toneB},
        {"two regions", 0, false, 4, {"lock #1 0 6", "unlock #1 4 2"}, toneB},
        {"lost once",
         1,
         false,
         0,
         {"lock #1 0 6", "restore #1", "lock #1 0 6", "unlock #1 6 0"},
         toneB},
        {"lost twice", 2, false, 0, {"lock #1 0 6", "restore #1", "lock #1 0 6"}, silence},
        {"lock fails", 0, true, 0, {"lock #1 0 6"}, silence},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        stopBank();
        resetSoundRecording();
        soundScript().lostLocks = c.lostLocks;
        soundScript().lockFails = c.lockFails;
        soundScript().splitLockAt = c.splitAt;
        startWithRows("<sound file=\"b.wav\"/>");
        Lines filling;
        for (const std::string& line : soundCalls()) {
            if (line.rfind("lock", 0) == 0 || line.rfind("unlock", 0) == 0 ||
                line.rfind("restore", 0) == 0) {
                filling.push_back(line);
            }
        }
        EXPECT_EQ(filling, c.calls);
        EXPECT_EQ(soundBufferSamples(1), bytesOf(c.samples));
    }
}

TEST_F(SoundBankTest, ReleaseStopsAndRewindsEveryCopyBeforeReleasingAny) {
    startWithRows("<sound file=\"a.wav\" copies=\"2\"/><sound file=\"missing.wav\"/>"
                  "<sound file=\"b.wav\" copies=\"1\"/>");
    playSound(0);
    playSound(2);
    forgetCalls();
    stopBank();
    // Copy #2 never played but is stopped and rewound like the others, and the row without a file
    // is passed over. The device closes last, after its buffers are released.
    const Lines expected = {
        "stop #1",       "position #1 0", "stop #2",    "position #2 0", "stop #3",
        "position #3 0", "release #1",    "release #2", "release #3",    "close",
    };
    EXPECT_EQ(callsSince(), expected);
    EXPECT_EQ(liveSoundBuffers(), 0);
}

// After the release the bank itself still exists, with a count of 0 and null arrays. Playing or
// clearing gates in that state must neither reach the arrays nor make a sound call.
TEST_F(SoundBankTest, ReleasingEmptiesTheBank) {
    startWithRows("<sound file=\"a.wav\" copies=\"2\"/>");
    releaseSounds();
    EXPECT_EQ(soundBank->soundCount, 0);
    EXPECT_EQ(soundBank->buffers, nullptr);
    EXPECT_EQ(soundBank->copyCounts, nullptr);
    EXPECT_EQ(soundBank->playedThisFrame, nullptr);
    forgetCalls();
    playSound(0);
    clearSoundGates();
    EXPECT_TRUE(callsSince().empty());
}

} // namespace
