// Checks a recording of the sound server's output against the hits that the
// trace tool says the same scene makes: every hit that falls into silence is
// heard within a few frames of its frame, nothing is heard where no hit is,
// and all is silent before the first.
//   hits_heard [--within FRAMES] RECORDING PRESENTS SOUNDS.csv FRAMES LENGTH_MS...
// RECORDING: raw 16-bit stereo at 44100 Hz; PRESENTS: the times of the
// program's pictures in milliseconds, one a line, from before its first frame
// on (x_probe presents), which count its frames however unevenly a busy
// machine paces them; SOUNDS.csv: the trace tool's --sounds output; FRAMES:
// how many of the program's frames to check; LENGTH_MS: how long each row's
// sound lasts, row 0 first. --within: how many frames a sound may be off its
// hit (3 unless given: a mixer that mixes ahead in periods of its own, as
// Wine's DirectSound does, needs more).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double rate = 44100;
constexpr double nominalFrameMs = 1000.0 / 60; // only to tell how long a sound lasts
constexpr int windowFrames = 220;              // 5 ms
constexpr int loud = 2000;                     // -24 dBFS: a sound
constexpr int quiet = 200;                     // -44 dBFS: a sound's fading tail, or nothing
constexpr int silent = 64;                     // -54 dBFS
constexpr int quietWindowsBefore = 8;
double toleranceFrames = 3;
constexpr double silenceBeforeHitFrames = 4; // a hit this long after every sound ended

struct Recording {
    std::vector<short> left, right;
};

struct Hit {
    int frame;
    int row;
};

Recording readRecording(const char* path) {
    std::ifstream file(path, std::ios::binary);
    Recording recording;
    std::int16_t pair[2];
    while (file.read(reinterpret_cast<char*>(pair), sizeof pair)) {
        recording.left.push_back(pair[0]);
        recording.right.push_back(pair[1]);
    }
    return recording;
}

std::vector<Hit> readHits(const char* path, int frames) {
    std::ifstream file(path);
    std::vector<Hit> hits;
    std::string line;
    while (std::getline(file, line)) {
        Hit hit{};
        if (std::sscanf(line.c_str(), "%d,%d", &hit.frame, &hit.row) == 2 && hit.frame <= frames) {
            hits.push_back(hit);
        }
    }
    return hits;
}

int loudness(const Recording& recording, std::size_t frame) {
    return std::max(std::abs(int{recording.left[frame]}), std::abs(int{recording.right[frame]}));
}

int windowPeak(const Recording& recording, std::size_t window) {
    int peak = 0;
    for (std::size_t i = window * windowFrames; i < (window + 1) * windowFrames; ++i) {
        peak = std::max(peak, loudness(recording, i));
    }
    return peak;
}

// Where a sound starts after at least 40 ms of quiet, in milliseconds: the
// first sample above silence of a window that leaves the quiet, when the sound
// is loud within the next few windows.
std::vector<double> onsetsFromQuiet(const Recording& recording) {
    std::vector<double> onsets;
    const std::size_t windows = recording.left.size() / windowFrames;
    std::vector<int> peaks;
    for (std::size_t w = 0; w < windows; ++w) {
        peaks.push_back(windowPeak(recording, w));
    }
    int quietRun = 0;
    for (std::size_t w = 0; w < windows; ++w) {
        if (peaks[w] >= quiet && quietRun >= quietWindowsBefore) {
            const std::size_t last = std::min(windows, w + 4);
            if (*std::max_element(peaks.begin() + w, peaks.begin() + last) >= loud) {
                std::size_t first = w * windowFrames;
                while (loudness(recording, first) <= silent) {
                    ++first;
                }
                onsets.push_back(static_cast<double>(first) * 1000 / rate);
            }
        }
        quietRun = peaks[w] < quiet ? quietRun + 1 : 0;
    }
    return onsets;
}

// The hits that start while every earlier sound has ended.
std::vector<Hit> hitsIntoSilence(const std::vector<Hit>& hits, const std::vector<double>& lengths) {
    std::vector<Hit> chosen;
    double soundingUntil = -1e9;
    for (const Hit& hit : hits) {
        if (hit.frame >= soundingUntil + silenceBeforeHitFrames) {
            chosen.push_back(hit);
        }
        const double length = hit.row < static_cast<int>(lengths.size()) ? lengths[hit.row] : 0;
        soundingUntil = std::max(soundingUntil, hit.frame + length / nominalFrameMs);
    }
    return chosen;
}

// Frames counted by the pictures presented. The recording and the pictures
// have no common start, so the first sound is taken to be the first hit, heard
// the output's delay after the picture of its frame; from there on each frame
// is a picture.
struct FrameClock {
    std::vector<double> presents;
    int anchorFrame = 0;
    double anchorPresent = 0;
    double anchorOnset = 0;

    bool anchor(int frame, double onsetMs) {
        if (frame < 1 || frame > static_cast<int>(presents.size())) {
            return false;
        }
        anchorFrame = frame;
        anchorPresent = presents[static_cast<std::size_t>(frame - 1)];
        anchorOnset = onsetMs;
        return true;
    }
    double pictures(double toMs) const {
        return static_cast<double>(std::upper_bound(presents.begin(), presents.end(), toMs) -
                                   presents.begin());
    }
    double frameAt(double recordingMs) const {
        return anchorFrame + pictures(anchorPresent + recordingMs - anchorOnset) -
               pictures(anchorPresent);
    }
    // How much longer after its frame's picture a sound is heard than the first
    // sound after its own: the output's delay, as it varies.
    double delayAfterPicture(int frame, double recordingMs) const {
        if (frame < 1 || frame > static_cast<int>(presents.size())) {
            return 0;
        }
        return recordingMs - anchorOnset -
               (presents[static_cast<std::size_t>(frame - 1)] - anchorPresent);
    }
};

std::vector<double> readPresents(const char* path) {
    std::ifstream file(path);
    std::vector<double> presents;
    double ms = 0;
    while (file >> ms) {
        presents.push_back(ms);
    }
    std::sort(presents.begin(), presents.end());
    return presents;
}

// The onset whose frame is nearest to the hit's.
double nearestOnset(const std::vector<double>& onsets, const FrameClock& clock, int frame) {
    double best = onsets.front();
    for (double onset : onsets) {
        if (std::abs(clock.frameAt(onset) - frame) < std::abs(clock.frameAt(best) - frame)) {
            best = onset;
        }
    }
    return best;
}

double decibels(int peak) {
    return 20 * std::log10(std::max(peak, 1) / 32768.0);
}

// The default sounds are mono: heard alike on both channels.
bool firstSoundOnBothChannels(const Recording& recording, double onsetMs) {
    const auto from = static_cast<std::size_t>(onsetMs * rate / 1000);
    const std::size_t to = std::min(recording.left.size(), from + 2205); // 50 ms
    int left = 0, right = 0;
    for (std::size_t i = from; i < to; ++i) {
        left = std::max(left, std::abs(int{recording.left[i]}));
        right = std::max(right, std::abs(int{recording.right[i]}));
    }
    const bool alike = std::abs(decibels(left) - decibels(right)) <= 0.1;
    std::printf("first sound's peak: left %.2f dBFS, right %.2f dBFS%s\n", decibels(left),
                decibels(right), alike ? "" : "  FAIL");
    return alike;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--within") {
        toleranceFrames = std::atof(argv[2]);
        argv += 2;
        argc -= 2;
    }
    if (argc < 6) {
        std::fprintf(stderr, "usage: hits_heard [--within FRAMES] RECORDING PRESENTS SOUNDS.csv "
                             "FRAMES LENGTH_MS...\n");
        return 2;
    }
    const Recording recording = readRecording(argv[1]);
    FrameClock clock;
    clock.presents = readPresents(argv[2]);
    const int frames = std::atoi(argv[4]);
    const std::vector<Hit> hits = readHits(argv[3], frames);
    std::vector<double> lengths;
    for (int i = 5; i < argc; ++i) {
        lengths.push_back(std::atof(argv[i]));
    }
    const std::vector<double> onsets = onsetsFromQuiet(recording);
    const std::vector<Hit> expected = hitsIntoSilence(hits, lengths);
    std::printf("recorded %.2f s, %zu pictures; %zu hits up to frame %d, %zu of them into "
                "silence; %zu onsets\n",
                static_cast<double>(recording.left.size()) / rate, clock.presents.size(),
                hits.size(), frames, expected.size(), onsets.size());
    if (hits.empty() || onsets.empty() || clock.presents.empty()) {
        std::printf("FAIL: %s\n", hits.empty()     ? "the trace has no hit"
                                  : onsets.empty() ? "nothing was heard"
                                                   : "no picture was seen");
        return 1;
    }
    bool ok = true;
    // Up to 5 ms before the first sound: the rest is its own attack.
    const auto firstSample = static_cast<std::size_t>((onsets.front() - 5) * rate / 1000);
    int before = 0;
    for (std::size_t i = 0; i < firstSample; ++i) {
        before = std::max(before, loudness(recording, i));
    }
    std::printf("before the first sound (%.0f ms): peak %d\n", onsets.front(), before);
    if (before > silent || onsets.front() < 200) {
        std::printf("FAIL: not silent before the first hit\n");
        ok = false;
    }
    ok = firstSoundOnBothChannels(recording, onsets.front()) && ok;

    if (!clock.anchor(hits.front().frame, onsets.front())) {
        std::printf("FAIL: fewer pictures than frames up to the first hit\n");
        return 1;
    }
    for (const Hit& hit : expected) {
        const double heard = nearestOnset(onsets, clock, hit.frame);
        const double off = clock.frameAt(heard) - hit.frame;
        const bool near = std::abs(off) <= toleranceFrames;
        std::printf("hit at frame %d (row %d): heard at %.1f ms, %+.0f frames from it, delay "
                    "%+.1f ms against the first's%s\n",
                    hit.frame, hit.row, heard, off, clock.delayAfterPicture(hit.frame, heard),
                    near ? "" : "  FAIL");
        ok = ok && near;
    }
    for (double onset : onsets) {
        const double frame = clock.frameAt(onset);
        if (frame > frames - toleranceFrames) {
            break;
        }
        const bool fromHit = std::any_of(hits.begin(), hits.end(), [&](const Hit& hit) {
            return std::abs(hit.frame - frame) <= toleranceFrames;
        });
        std::printf("sound at %.1f ms: frame %.1f%s\n", onset, frame,
                    fromHit ? "" : ", where no hit is  FAIL");
        ok = ok && fromHit;
    }
    std::printf("%s\n", ok ? "every hit heard at its frame" : "FAIL");
    return ok ? 0 : 1;
}
