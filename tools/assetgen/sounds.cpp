// The three hit sounds, synthesised: a knock for the wooden discs, a rubbery
// bounce for the balls and a soft thud for the figure. All are mono 16-bit PCM
// at 22050 Hz, the format gamesettings.xml names for every sound buffer.
#include "tools/assetgen/assetgen.h"
#include "tools/common/media_files.h"
#include "tools/common/output_file.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

const int kRate = 22050;
const float kPi = 3.14159265f;
const float kPeak = 0.5f; // -6 dBFS

struct Mode {
    float frequency; // Hz
    float amplitude;
    float decay; // seconds for the amplitude to fall to 1/e
};

// A few exponentially damped sine partials: how struck wood rings.
float dampedModes(const std::vector<Mode>& modes, float t) {
    float sum = 0;
    for (const Mode& m : modes)
        sum += m.amplitude * std::exp(-t / m.decay) * std::sin(2 * kPi * m.frequency * t);
    return sum;
}

// Filtered noise from a fixed seed: the short scrape of the impact itself.
std::vector<float> lowNoise(int count, float smoothing, uint32_t seed) {
    std::vector<float> out(count);
    float first = 0, second = 0; // two one-pole stages: a gentler, darker roll-off
    for (int i = 0; i < count; ++i) {
        first += smoothing * ((hashUnit(i, 0, seed) * 2 - 1) - first);
        second += smoothing * (first - second);
        out[i] = second;
    }
    return out;
}

// A smooth raised-cosine attack and release so that no sound starts or ends
// with a click, then scaling to the common peak level.
void shapeAndNormalise(std::vector<float>& samples, float attackSeconds, float releaseSeconds) {
    int attack = static_cast<int>(attackSeconds * kRate);
    int release = static_cast<int>(releaseSeconds * kRate);
    int n = static_cast<int>(samples.size());
    for (int i = 0; i < n; ++i) {
        float gain = 1;
        if (i < attack)
            gain *= 0.5f - 0.5f * std::cos(kPi * i / attack);
        if (i >= n - release)
            gain *= 0.5f - 0.5f * std::cos(kPi * (n - 1 - i) / release);
        samples[i] *= gain;
    }
    float peak = 0;
    for (float s : samples)
        peak = std::fmax(peak, std::fabs(s));
    if (peak > 0)
        for (float& s : samples)
            s *= kPeak / peak;
}

bool writeWav(const std::string& path, const std::vector<float>& samples) {
    std::vector<short> pcm;
    pcm.reserve(samples.size());
    for (float s : samples) {
        pcm.push_back(
            static_cast<short>(std::lround(std::fmax(-1.0f, std::fmin(1.0f, s)) * 32767.0f)));
    }
    if (int error = writeWavFile(path, 1, kRate, pcm)) {
        reportWriteFailure("verlet-assetgen", path, error);
        return false;
    }
    return true;
}

std::vector<float> knock() {
    const int n = static_cast<int>(0.16f * kRate);
    const std::vector<Mode> modes = {
        {740, 1.0f, 0.030f}, {1310, 0.55f, 0.018f}, {2270, 0.30f, 0.009f}, {3410, 0.15f, 0.005f}};
    std::vector<float> click = lowNoise(n, 0.6f, 101);
    std::vector<float> out(n);
    for (int i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        out[i] = dampedModes(modes, t) + 0.8f * click[i] * std::exp(-t / 0.003f);
    }
    shapeAndNormalise(out, 0.0015f, 0.02f);
    return out;
}

std::vector<float> bounce() {
    const int n = static_cast<int>(0.28f * kRate);
    std::vector<float> thump = lowNoise(n, 0.05f, 202);
    std::vector<float> out(n);
    float phase = 0, phase2 = 0;
    for (int i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        // The pitch falls as the rubber relaxes after the squash: the "boing".
        float frequency = 180 + 260 * std::exp(-t / 0.05f);
        phase += 2 * kPi * frequency / kRate;
        phase2 += 2 * kPi * frequency * 2.01f / kRate;
        float body = std::sin(phase) + 0.25f * std::sin(phase2) * std::exp(-t / 0.04f);
        out[i] = body * std::exp(-t / 0.07f) + 3.0f * thump[i] * std::exp(-t / 0.012f);
    }
    shapeAndNormalise(out, 0.003f, 0.03f);
    return out;
}

std::vector<float> thud() {
    const int n = static_cast<int>(0.30f * kRate);
    std::vector<float> rumble = lowNoise(n, 0.03f, 303);
    std::vector<float> out(n);
    float phase = 0;
    for (int i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        float frequency = 66 + 50 * std::exp(-t / 0.03f);
        phase += 2 * kPi * frequency / kRate;
        out[i] = std::sin(phase) * std::exp(-t / 0.07f) + 6.0f * rumble[i] * std::exp(-t / 0.025f);
    }
    shapeAndNormalise(out, 0.004f, 0.05f);
    return out;
}

} // namespace

bool writeSounds(const std::string& folder) {
    bool ok = writeWav(folder + "/knock.wav", knock());
    ok = writeWav(folder + "/bounce.wav", bounce()) && ok;
    return writeWav(folder + "/thud.wav", thud()) && ok;
}
