// Checks a recording of the sound server's output against the hits that the
// trace tool says the same scene makes: every hit that falls into silence is
// heard within a few frames of its frame, nothing is heard where no hit is,
// and all is silent before the first.
//   hits_heard RECORDING SOUNDS.csv FRAMES LENGTH_MS...
// RECORDING: raw 16-bit stereo at 44100 Hz; SOUNDS.csv: the trace tool's
// --sounds output; FRAMES: how many of the program's frames to check;
// LENGTH_MS: how long each row's sound lasts, row 0 first.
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
constexpr double nominalFrameMs = 1000.0 / 60;
constexpr int windowFrames = 220; // 5 ms
constexpr int loud = 2000;        // -24 dBFS: a sound
constexpr int quiet = 200;        // -44 dBFS: a sound's fading tail, or nothing
constexpr int silent = 64;        // -54 dBFS
constexpr int quietWindowsBefore = 8;
constexpr double toleranceFrames = 3;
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

struct Clock {
    double startMs; // where frame 0 would be heard
    double frameMs;
    double at(double frame) const { return startMs + frame * frameMs; }
    double frameAt(double ms) const { return (ms - startMs) / frameMs; }
};

double nearest(const std::vector<double>& onsets, double ms) {
    double best = 1e18;
    for (double onset : onsets) {
        if (std::abs(onset - ms) < std::abs(best - ms)) {
            best = onset;
        }
    }
    return best;
}

// A straight line through (frame, heard at) of the hits into silence, each
// paired with the onset nearest to where the line before put it.
Clock fitClock(const std::vector<Hit>& expected, const std::vector<double>& onsets) {
    Clock clock{onsets.front() - expected.front().frame * nominalFrameMs, nominalFrameMs};
    for (int round = 0; round < 3 && expected.size() >= 2; ++round) {
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (const Hit& hit : expected) {
            const double x = hit.frame, y = nearest(onsets, clock.at(hit.frame));
            n += 1, sx += x, sy += y, sxx += x * x, sxy += x * y;
        }
        const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        clock = {(sy - slope * sx) / n, slope};
    }
    return clock;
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
    if (argc < 5) {
        std::fprintf(stderr, "usage: hits_heard RECORDING SOUNDS.csv FRAMES LENGTH_MS...\n");
        return 2;
    }
    const Recording recording = readRecording(argv[1]);
    const int frames = std::atoi(argv[3]);
    const std::vector<Hit> hits = readHits(argv[2], frames);
    std::vector<double> lengths;
    for (int i = 4; i < argc; ++i) {
        lengths.push_back(std::atof(argv[i]));
    }
    const std::vector<double> onsets = onsetsFromQuiet(recording);
    const std::vector<Hit> expected = hitsIntoSilence(hits, lengths);
    std::printf("recorded %.2f s; %zu hits up to frame %d, %zu of them into silence; %zu onsets\n",
                static_cast<double>(recording.left.size()) / rate, hits.size(), frames,
                expected.size(), onsets.size());
    if (hits.empty() || onsets.empty()) {
        std::printf("FAIL: %s\n", hits.empty() ? "the trace has no hit" : "nothing was heard");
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

    const Clock clock = fitClock(expected, onsets);
    std::printf("frame period heard: %.2f ms\n", clock.frameMs);
    if (clock.frameMs < 1000.0 / 75 || clock.frameMs > 1000.0 / 40) {
        std::printf("FAIL: the hits do not follow the frames\n");
        ok = false;
    }
    for (const Hit& hit : expected) {
        const double heard = nearest(onsets, clock.at(hit.frame));
        const double off = clock.frameAt(heard) - hit.frame;
        const bool near = std::abs(off) <= toleranceFrames;
        std::printf("hit at frame %d (row %d): heard at %.1f ms, %+.1f ms from its frame%s\n",
                    hit.frame, hit.row, heard, off * clock.frameMs, near ? "" : "  FAIL");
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
