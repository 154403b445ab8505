// The OpenAL backend for real, mixed into memory by OpenAL Soft's loopback
// device, and the sound bank on top of it. The window is the scripted one:
// the application's activation reaches the sound the way it does in the
// program, as the window service dispatches the activation message.
#include "platform/sound.h"
#include "platform/sound_loopback.h"
#include "platform/window/window_scripted.h"

#include "base/shell_values.h"
#include "settings/settings.h"
#include "sound/sound_bank.h"
#include "tests/sound/bank_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

constexpr int mixRate = 22050;

MessageResult ignoreMessages(WindowHandle, unsigned, MessageParam, MessageData) {
    return 0;
}

// A window of the scripted backend, activated as the window system would.
WindowHandle activeWindow() {
    // The class has to be registered before the window is made, under the very name createWindow
    // is given.
    resetScriptedWindow();
    registerWindowClass({0, ignoreMessages, nullptr, "sound test"});
    WindowHandle window = createWindow(0, "sound test", "", 0, 0, 0, 64, 64);
    return window;
}

void dispatchActivation(WindowHandle window, bool active) {
    // The third member of the message carries the new state: 1 for active, 0 for inactive.
    const Message message{window, messageActivateApp, active ? 1u : 0u, 0};
    dispatchMessage(&message);
}

// The mixed output: one entry per frame and channel.
struct Mix {
    std::vector<short> left, right;
};

// Moves the loopback device on by this many frames and splits its interleaved stereo into two
// channels. The mix advances with these calls and not with the clock, so time in the tests is
// counted in frames: 22050 of them are one second, and a later call continues where the earlier
// one ended.
Mix render(int frames) {
    std::vector<short> interleaved(2 * static_cast<std::size_t>(frames));
    renderLoopbackSound(interleaved.data(), frames);
    Mix mix;
    for (int i = 0; i < frames; ++i) {
        mix.left.push_back(interleaved[2 * i]);
        mix.right.push_back(interleaved[2 * i + 1]);
    }
    return mix;
}

// Root mean square of the samples at from and after it, up to but without to. The divisor is the
// length asked for even where the samples end earlier, so missing frames count as silence. An
// empty range gives 0.
double rms(const std::vector<short>& samples, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to && i < samples.size(); ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

// The first frame from which the mix is clearly not silent, or -1.
int onset(const std::vector<short>& samples, std::size_t from = 0) {
    for (std::size_t i = from; i < samples.size(); ++i) {
        // A sine starts at 0, so its first frame does not pass. At 441 Hz and a peak of 20000 the
        // second sample is about 2507 and does; the delays tried in toneMatch absorb this one
        // frame.
        if (std::abs(samples[i]) > 1000) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// How well the mix follows the tone that started at frame start (1: exactly),
// over the tone's frames 20 to 2000 and allowing a few frames of mixer delay.
double toneMatch(const std::vector<short>& mix, int start, const std::vector<double>& tone) {
    // The match is a normalised correlation between -1 and 1: it compares shapes, and a mix that
    // is merely quieter or louder than the tone scores the same. Levels need a check of their own.
    double best = -1;
    for (int delay = -6; delay <= 6; ++delay) {
        double both = 0, mixEnergy = 0, toneEnergy = 0;
        for (int i = 20; i < 2000; ++i) {
            // The index runs from start + 14 to start + 2005, so the mix must hold at least start
            // + 2006 frames and the tone 2000. Beginning at frame 20 keeps the index from going
            // negative when start is 0 and the delay is -6.
            const double m = mix[static_cast<std::size_t>(start + delay + i)];
            both += m * tone[static_cast<std::size_t>(i)];
            mixEnergy += m * m;
            toneEnergy += tone[static_cast<std::size_t>(i)] * tone[static_cast<std::size_t>(i)];
        }
        // The small addend keeps a silent mix from dividing zero by zero; it then scores 0.
        best = std::max(best, both / std::sqrt(mixEnergy * toneEnergy + 1e-9));
    }
    return best;
}

// At the mix rate, 441 Hz is exactly 50 frames to a period. A span of 2500 frames therefore holds
// 50 whole periods, and its rms does not depend on the phase it begins at.
std::vector<double> sine(int frames, double hertz) {
    std::vector<double> wave;
    for (int i = 0; i < frames; ++i) {
        wave.push_back(std::sin(2 * M_PI * hertz * i / mixRate));
    }
    return wave;
}

// Samples in the layout of the format: 8-bit unsigned, 16-bit signed,
// interleaved; a stereo wave is on the left only. peak: of full scale.
std::vector<std::uint8_t> encodeAt(const std::vector<double>& wave, int channels, int bits,
                                   double peak) {
    // The peak has to stay below 1. At 0.99 the highest 8-bit sample is 128 + 126.72, rounded to
    // 255; at 1 it would be 256 and wrap to 0. In the same way 32768 does not fit a 16-bit sample.
    std::vector<std::uint8_t> bytes;
    for (double value : wave) {
        for (int channel = 0; channel < channels; ++channel) {
            const double v = channel == 0 ? peak * value : 0.0;
            if (bits == 8) {
                bytes.push_back(static_cast<std::uint8_t>(std::lround(128 + 128 * v)));
            } else {
                // Negative samples keep their two's complement pattern and are stored low byte
                // first: -0.5 becomes -16384, which is 0xC000, written as 00 C0.
                const auto s =
                    static_cast<std::uint16_t>(static_cast<short>(std::lround(32768 * v)));
                bytes.push_back(static_cast<std::uint8_t>(s & 0xFF));
                bytes.push_back(static_cast<std::uint8_t>(s >> 8));
            }
        }
    }
    return bytes;
}

std::vector<std::uint8_t> encode(const std::vector<double>& wave, int channels, int bits) {
    // The 8-bit samples run from 28 to 228 and the 16-bit ones from -20000 to 20000, clear of both
    // ends of their ranges.
    return encodeAt(wave, channels, bits, bits == 8 ? 100.0 / 128 : 20000.0 / 32768);
}

// The first channel of encoded samples as the 16-bit mix shows them at full level.
std::vector<short> atMixLevel(const std::vector<std::uint8_t>& bytes, int channels, int bits) {
    std::vector<short> samples;
    // One step is a whole frame, 4 bytes for stereo 16-bit, so the other channel is passed over.
    // An incomplete frame at the end is dropped.
    const std::size_t step = static_cast<std::size_t>(channels * bits / 8);
    for (std::size_t at = 0; at + step <= bytes.size(); at += step) {
        if (bits == 8) {
            // An 8-bit sample of 228 lies 100 above the middle and becomes 25600.
            samples.push_back(static_cast<short>((bytes[at] - 128) * 256));
        } else {
            samples.push_back(static_cast<short>(bytes[at] | bytes[at + 1] << 8));
        }
    }
    return samples;
}

double decibels(double level, double reference) {
    // Equal levels give 0 and double the level about 6. A tolerance of 0.1 is a difference of some
    // 1.2 percent. Silence gives minus infinity, which fails a comparison with 0.
    return 20 * std::log10(level / reference);
}

PcmFormat pcm(int channels, int bits, int rate = mixRate) {
    PcmFormat format;
    format.formatTag = pcmFormatTag;
    format.channels = static_cast<std::uint16_t>(channels);
    format.samplesPerSecond = static_cast<std::uint32_t>(rate);
    // The block size and byte rate are derived, so the format agrees with itself: stereo 16-bit
    // has blocks of 4 bytes and 88200 bytes per second. Tests that need a contradiction alter the
    // result afterwards.
    format.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    format.averageBytesPerSecond = format.samplesPerSecond * format.blockAlign;
    format.bitsPerSample = static_cast<std::uint16_t>(bits);
    return format;
}

class LoopbackTest : public ::testing::Test {
  protected:
    // The window already exists here, made by its member initialiser. The loopback output is
    // chosen before the device is opened, and the device is opened before it is tied to the
    // window.
    void SetUp() override {
        ASSERT_NE(window, nullptr);
        dispatchActivation(window, true);
        ASSERT_TRUE(useLoopbackSound(mixRate));
        ASSERT_EQ(openSoundDevice(&device), SoundResult::ok);
        ASSERT_EQ(setSoundCooperativeLevel(device, window, soundLevelPriority), SoundResult::ok);
    }
    // Buffers go before the device they were made on. A test that releases one itself must also
    // take it out of the list, or it would be released twice.
    void TearDown() override {
        for (SoundBuffer* buffer : buffers) {
            releaseSoundBuffer(buffer);
        }
        closeSoundDevice(device);
    }
    // Gives null when the device refuses. A buffer that was made is recorded for TearDown, so the
    // caller does not release it.
    SoundBuffer* make(const PcmFormat& format, std::uint32_t bytes) {
        SoundBuffer* buffer = nullptr;
        const SoundBufferDescription description{soundBufferStatic, bytes, &format};
        if (createStaticSoundBuffer(device, description, &buffer) == SoundResult::ok) {
            buffers.push_back(buffer);
        }
        return buffer;
    }
    SoundBuffer* duplicate(SoundBuffer* original) {
        SoundBuffer* copy = nullptr;
        if (duplicateSoundBuffer(device, original, &copy) == SoundResult::ok) {
            buffers.push_back(copy);
        }
        return copy;
    }
    // Fills the buffer from its start. A lock may come back as two regions where it wraps round
    // the buffer's end; from offset 0 and within the size it must be one, hence the null second
    // region. A failed ASSERT leaves this function but not the test that called it.
    static void write(SoundBuffer* buffer, const std::vector<std::uint8_t>& bytes) {
        void* region1 = nullptr;
        void* region2 = nullptr;
        std::uint32_t length1 = 0, length2 = 0;
        ASSERT_EQ(lockSoundBuffer(buffer, 0, static_cast<std::uint32_t>(bytes.size()), &region1,
                                  &length1, &region2, &length2),
                  SoundResult::ok);
        ASSERT_EQ(length1, bytes.size());
        ASSERT_EQ(region2, nullptr);
        std::memcpy(region1, bytes.data(), length1);
        ASSERT_EQ(unlockSoundBuffer(buffer, region1, length1, region2, length2), SoundResult::ok);
    }
    static bool playing(SoundBuffer* buffer) {
        std::uint32_t status = 0;
        EXPECT_EQ(soundBufferStatus(buffer, &status), SoundResult::ok);
        return (status & soundStatusPlaying) != 0;
    }

    WindowHandle window = activeWindow();
    SoundDevice* device = nullptr;
    std::vector<SoundBuffer*> buffers;
};

TEST_F(LoopbackTest, APlayedBufferIsFoundInTheMixAndThenEnds) {
    struct PlayCase {
        const char* name;
        int channels, bits;
    };
    const PlayCase cases[] = {
        {"mono 8-bit", 1, 8}, {"mono 16-bit", 1, 16}, {"stereo 16-bit", 2, 16}};
    const std::vector<double> tone = sine(2205, 441); // a tenth of a second
    for (const PlayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The size is 2205 frames times the bytes of a frame: 8820 for stereo 16-bit.
        SoundBuffer* buffer = make(pcm(c.channels, c.bits), 2205u * c.channels * c.bits / 8);
        ASSERT_NE(buffer, nullptr);
        write(buffer, encode(tone, c.channels, c.bits));
        EXPECT_LT(rms(render(1000).left, 0, 1000), 50); // nothing before it plays

        ASSERT_EQ(playSoundBufferOnce(buffer), SoundResult::ok);
        EXPECT_TRUE(playing(buffer));
        // 5000 frames outlast the tone's 2205 and the permitted start delay of 300, so the end of
        // the voice falls inside this mix and the next case begins in silence.
        const Mix mix = render(5000);
        const int start = onset(mix.left);
        ASSERT_GE(start, 0);
        ASSERT_LT(start, 300);
        EXPECT_GT(toneMatch(mix.left, start, tone), 0.95);
        // The tone is over 2205 frames after its start; 2400 leaves the mixer some room to finish.
        EXPECT_LT(rms(mix.left, static_cast<std::size_t>(start) + 2400, 5000), 50);
        EXPECT_FALSE(playing(buffer));
        if (c.channels == 2) {
            // The encoded stereo wave is on the left, so a clear difference shows that the
            // channels were not mixed together.
            EXPECT_GT(rms(mix.left, 0, 2500), 2 * rms(mix.right, 0, 2500));
        }
    }
}

// Mono on both channels and stereo as recorded, each at the file's level:
// nothing panned, nothing added, nothing clipped, loud tones included.
TEST_F(LoopbackTest, SoundsAreHeardAtTheLevelTheyWereRecordedAt) {
    struct LevelCase {
        const char* name;
        int channels, bits;
        double peak;
    };
    const LevelCase cases[] = {
        {"mono 8-bit, half scale", 1, 8, 0.5},     {"mono 8-bit, loud", 1, 8, 0.99},
        {"mono 16-bit, half scale", 1, 16, 0.5},   {"mono 16-bit, loud", 1, 16, 0.99},
        {"stereo 8-bit, half scale", 2, 8, 0.5},   {"stereo 8-bit, loud", 2, 8, 0.99},
        {"stereo 16-bit, half scale", 2, 16, 0.5}, {"stereo 16-bit, loud", 2, 16, 0.99},
    };
    const std::vector<double> tone = sine(4410, 441); // a fifth of a second
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = encodeAt(tone, c.channels, c.bits, c.peak);
        SoundBuffer* buffer =
            make(pcm(c.channels, c.bits), static_cast<std::uint32_t>(bytes.size()));
        ASSERT_NE(buffer, nullptr);
        write(buffer, bytes);
        playSoundBufferOnce(buffer);
        // The tone has 4410 frames, so it has ended before the next case plays its own.
        const Mix mix = render(6000);
        const int start = onset(mix.left);
        ASSERT_GE(start, 0);
        // Whole periods of the tone, away from its ends.
        const auto from = static_cast<std::size_t>(start) + 500;
        // 2500 frames are 50 periods, and start + 3000 is still well inside the tone. The recorded
        // level is taken over an equally long span, so the two can be compared directly.
        const std::size_t to = from + 2500;
        const double recorded = rms(atMixLevel(bytes, c.channels, c.bits), 500, 3000);
        const double left = rms(mix.left, from, to);
        const double right = rms(mix.right, from, to);
        EXPECT_NEAR(decibels(left, recorded), 0.0, 0.1) << "left " << left;
        if (c.channels == 1) {
            EXPECT_NEAR(decibels(right, recorded), 0.0, 0.1) << "right " << right;
        } else {
            EXPECT_LT(right, 50) << "the right channel is silent";
        }
        // The samples are compared by magnitude because the loudest may be a negative one; its
        // sign is dropped again below. At half scale the limit comes to 16581 against a peak of
        // 16384.
        const auto loudest =
            *std::max_element(mix.left.begin(), mix.left.end(),
                              [](short a, short b) { return std::abs(a) < std::abs(b); });
        EXPECT_LE(std::abs(loudest), std::lround(c.peak * 32768 * 1.012)) << "peak within 0.1 dB";
    }
}

// Inactive, the application hears nothing while its voices go on playing;
// activated again, the rest of the tone is heard at its level.
TEST_F(LoopbackTest, SoundsAreHeardOnlyWhileTheApplicationIsActive) {
    const std::vector<double> tone = sine(mixRate, 441); // one second
    const std::vector<std::uint8_t> bytes = encodeAt(tone, 1, 16, 0.5);
    SoundBuffer* buffer = make(pcm(1, 16), static_cast<std::uint32_t>(bytes.size()));
    ASSERT_NE(buffer, nullptr);
    write(buffer, bytes);
    const double recorded = rms(atMixLevel(bytes, 1, 16), 0, 5000);
    playSoundBufferOnce(buffer);

    // This renders 5512 frames. The span measured below, 1000 to 5000, is 80 whole periods of the
    // tone.
    const Mix active = render(mixRate / 4);
    ASSERT_GE(onset(active.left), 0);
    ASSERT_LT(onset(active.left), 300);
    EXPECT_NEAR(decibels(rms(active.left, 1000, 5000), recorded), 0.0, 0.1);

    // The mixer fades the change in over its next block, a tenth of a second
    // at most.
    const std::size_t fade = mixRate / 10;
    dispatchActivation(window, false); // half-way through the tone
    // These 11025 frames carry the voice from frame 5512 of the tone to about 16537, if it really
    // goes on unheard. That leaves some 5513 frames for the last render.
    const Mix inactive = render(mixRate / 2);
    EXPECT_LT(rms(inactive.left, fade, inactive.left.size()), 10);
    EXPECT_LT(rms(inactive.right, fade, inactive.right.size()), 10);
    EXPECT_TRUE(playing(buffer)) << "the voice goes on, unheard";

    dispatchActivation(window, true);
    const Mix again = render(mixRate / 2);
    EXPECT_NEAR(decibels(rms(again.left, fade, fade + 2500), recorded), 0.0, 0.1);
    EXPECT_NEAR(decibels(rms(again.right, fade, fade + 2500), recorded), 0.0, 0.1);
    // The tone ends one second after it started, the unheard part included.
    const auto ended = static_cast<std::size_t>(mixRate / 4 + 300);
    // ended is 5812, the 5513 frames left over plus room for the mixer's delay. Sound is expected
    // from 5212 to 5512 and silence from 6112 on. A voice that had paused while inactive would
    // still be heard at that point.
    EXPECT_GT(rms(again.left, ended - 600, ended - 300), 1000);
    EXPECT_LT(rms(again.left, ended + 300, again.left.size()), 10);
    EXPECT_FALSE(playing(buffer));
}

TEST_F(LoopbackTest, TwoCopiesPlayingAtOnceAreBothHeard) {
    // A short burst, then silence: each voice shows where it started.
    std::vector<double> burst = sine(300, 882);
    // The padding brings the buffer to 4000 frames, the 8000 bytes asked for below. The original
    // thus still counts as playing when the copy starts, though its burst is long over.
    burst.resize(4000, 0.0);
    SoundBuffer* original = make(pcm(1, 16), 8000);
    ASSERT_NE(original, nullptr);
    write(original, encode(burst, 1, 16));
    SoundBuffer* copy = duplicate(original);
    ASSERT_NE(copy, nullptr);

    playSoundBufferOnce(original);
    const Mix first = render(1000);
    playSoundBufferOnce(copy);
    EXPECT_TRUE(playing(original));
    EXPECT_TRUE(playing(copy));
    const Mix second = render(1000);

    const int firstStart = onset(first.left);
    const int secondStart = onset(second.left);
    ASSERT_GE(firstStart, 0);
    ASSERT_GE(secondStart, 0);
    // Both onsets are counted from the beginning of their own render, which directly follows the
    // start of the voice in question.
    EXPECT_NEAR(secondStart, firstStart, 64); // same mixer delay for both voices
    // The burst lasts 300 frames, so silence from 400 on means that the onset in the second mix
    // comes from the copy.
    EXPECT_LT(rms(first.left, static_cast<std::size_t>(firstStart) + 400, 1000), 50);
}

TEST_F(LoopbackTest, ADuplicateSoundsTheSamplesWrittenIntoTheOriginal) {
    const std::vector<double> tone = sine(2205, 441);
    SoundBuffer* original = make(pcm(1, 16), 4410);
    ASSERT_NE(original, nullptr);
    SoundBuffer* copy = duplicate(original);
    ASSERT_NE(copy, nullptr);
    // Writing after duplicating shows that the two share one set of samples; had the duplicate
    // taken its own, it would not hold this tone.
    write(original, encode(tone, 1, 16)); // after the duplicate was made
    // The samples outlive the buffer they were written into.
    releaseSoundBuffer(original);
    // The original was made first, so it is the first entry. Without this, TearDown would release
    // it again.
    buffers.erase(buffers.begin());

    playSoundBufferOnce(copy);
    const Mix mix = render(4000);
    const int start = onset(mix.left);
    ASSERT_GE(start, 0);
    EXPECT_GT(toneMatch(mix.left, start, tone), 0.95);
}

TEST_F(LoopbackTest, StopHoldsThePositionAndRewindingStartsOver) {
    // A rising ramp: the level heard tells where in the buffer the voice is.
    std::vector<double> ramp;
    // encode scales the ramp to a peak of 20000, so the level rises by 5 a frame: frame 2000
    // sounds at 10000.
    for (int i = 0; i < 4000; ++i) {
        ramp.push_back(i / 4000.0);
    }
    SoundBuffer* buffer = make(pcm(1, 16), 8000);
    ASSERT_NE(buffer, nullptr);
    write(buffer, encode(ramp, 1, 16));

    playSoundBufferOnce(buffer);
    const short beforeStop = render(2000).left.back();
    ASSERT_EQ(stopSoundBuffer(buffer), SoundResult::ok);
    EXPECT_FALSE(playing(buffer));
    EXPECT_LT(rms(render(500).left, 100, 500), 50);

    playSoundBufferOnce(buffer); // goes on from where it stopped
    // 100 frames on, the level should be about 500 higher, near 10500. A voice that had started
    // over would be near 500, far outside the tolerance, which itself allows for 300 frames of
    // displacement.
    EXPECT_NEAR(render(200).left[100], beforeStop + 100 * 5, 1500);

    stopSoundBuffer(buffer);
    ASSERT_EQ(setSoundBufferPosition(buffer, 0), SoundResult::ok);
    playSoundBufferOnce(buffer);
    // From the start, frame 150 has a level of about 750. Without the rewind it would be above
    // 10000.
    EXPECT_LT(render(200).left[150], 2500); // near the ramp's start again
}

TEST_F(LoopbackTest, FormatsTheDeviceCannotPlayAreRefused) {
    struct FormatCase {
        const char* name;
        PcmFormat format;
        bool playable;
    };
    // Stereo 16-bit needs blocks of 4 bytes. The byte rate is changed to suit the wrong 2, so that
    // the block size is the one thing that disagrees.
    PcmFormat lyingAlign = pcm(2, 16);
    lyingAlign.blockAlign = 2;
    lyingAlign.averageBytesPerSecond = mixRate * 2;
    PcmFormat lyingRate = pcm(1, 16);
    lyingRate.averageBytesPerSecond += 1;
    PcmFormat floatTag = pcm(1, 16);
    floatTag.formatTag = 3;
    const FormatCase cases[] = {
        {"8-bit mono", pcm(1, 8), true},
        {"16-bit stereo", pcm(2, 16), true},
        {"100 Hz", pcm(1, 8, 100), true},
        {"200000 Hz", pcm(2, 16, 200000), true},
        {"99 Hz", pcm(1, 8, 99), false},
        {"200001 Hz", pcm(1, 8, 200001), false},
        {"12 bits", pcm(1, 12), false},
        {"24 bits", pcm(2, 24), false},
        {"no channels", pcm(0, 16), false},
        {"3 channels", pcm(3, 16), false},
        {"block align disagrees", lyingAlign, false},
        {"byte rate disagrees", lyingRate, false},
        {"not PCM", floatTag, false},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The pointer starts out as something other than null, to show that a refusal clears it
        // and does not merely leave it alone.
        SoundBuffer* buffer = reinterpret_cast<SoundBuffer*>(1);
        const SoundBufferDescription description{soundBufferStatic, 64, &c.format};
        const SoundResult result = createStaticSoundBuffer(device, description, &buffer);
        EXPECT_EQ(result == SoundResult::ok, c.playable);
        EXPECT_EQ(buffer != nullptr, c.playable);
        if (buffer) {
            buffers.push_back(buffer);
        }
    }
    SoundBuffer* buffer = nullptr;
    const PcmFormat fine = pcm(1, 8);
    // Two refusals that have nothing to do with the format: a size of 0, and a description without
    // the static flag.
    EXPECT_EQ(createStaticSoundBuffer(device, {soundBufferStatic, 0, &fine}, &buffer),
              SoundResult::failed);
    EXPECT_EQ(createStaticSoundBuffer(device, {0, 64, &fine}, &buffer), SoundResult::failed);
}

TEST_F(LoopbackTest, DuplicatesStopWhenTheDeviceHasNoVoiceLeft) {
    SoundBuffer* original = make(pcm(1, 8), 64);
    ASSERT_NE(original, nullptr);
    int made = 1;
    // The bound ends the loop if the device goes on giving voices, and the test then fails with
    // 10000 made. The count starts at 1 for the original. The duplicates are in the fixture's list
    // and are released with it.
    while (made < 10000 && duplicate(original)) {
        ++made;
    }
    EXPECT_GT(made, 16);
    EXPECT_LT(made, 10000);
}

// The whole road: settings, a WAV file, the bank, a hit, the mix.
class LoopbackBankTest : public ::testing::Test, public BankFixture {
  protected:
    void SetUp() override {
        mainWindow = activeWindow();
        // Nothing is opened here. Each test chooses the loopback output itself and must do so
        // before it starts the bank.
        dispatchActivation(mainWindow, true);
    }
};

TEST_F(LoopbackBankTest, AHitOnRowOneIsHeard) {
    ASSERT_TRUE(useLoopbackSound(mixRate));
    const std::vector<double> tone = sine(2205, 441);
    const std::vector<std::uint8_t> bytes = encode(tone, 1, 8);
    writeFile("ball.wav", pcmWave(1, mixRate, 8, std::string(bytes.begin(), bytes.end())));
    // Rows follow the order of the sound elements from 0, so ball.wav is row 1.
    useSettings("<sound cps=\"1\" bps=\"8\" rate=\"22050\"/>"
                "<sounds level=\"0\"><sound file=\"wood.wav\" copies=\"2\"/>"
                "<sound file=\"ball.wav\"/></sounds>");
    startBank();
    ASSERT_TRUE(soundBankReady(soundBank));

    clearSoundGates();
    playSound(1);
    // No clearSoundGates comes between the two hits, so they belong to one frame and the second
    // must not start a voice.
    playSound(1);
    const Mix mix = render(5000);
    const int start = onset(mix.left);
    ASSERT_GE(start, 0);
    EXPECT_GT(toneMatch(mix.left, start, tone), 0.95);
    // One start only: a second voice would have doubled the level.
    EXPECT_LT(
        rms(mix.left, static_cast<std::size_t>(start), static_cast<std::size_t>(start) + 2000),
        100.0 / 128 * 32767 * 0.75);
    stopBank();
}

} // namespace

TEST_F(LoopbackBankTest, TheShippedSettingsSoundEveryRow) {
    ASSERT_TRUE(useLoopbackSound(mixRate));
    // The settings file is opened by its bare name, so the assets folder has to be the working
    // directory first.
    ASSERT_EQ(chdir(VERLET_ASSETS_DIR), 0);
    ASSERT_TRUE(document.LoadFile("gamesettings.xml"));
    // The element belongs to the document, which therefore has to outlive its use by the bank.
    settingsRoot = document.FirstChildElement("settings");
    startBank();
    ASSERT_TRUE(soundBankReady(soundBank));
    ASSERT_EQ(soundBank->soundCount, 3);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        ASSERT_NE(soundBank->buffers[row], nullptr);
        // The gates are cleared before each row, so that the count checked below is that of a
        // single hit.
        clearSoundGates();
        playSound(row);
        EXPECT_EQ(soundBank->playedThisFrame[row], 1);
        const Mix mix = render(mixRate / 2);
        EXPECT_GE(onset(mix.left), 0);
        EXPECT_GT(rms(mix.left, 0, mix.left.size()), 300);
    }
    stopBank();
}
