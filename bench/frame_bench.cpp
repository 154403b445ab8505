// The frame's drawing for scene 6 at three sizes: our renderer on the OpenGL
// layer, SDL2's 2-D renderer, and the single-call floor, each finished on the
// GPU before the clock stops. Run one benchmark per process (scripts/bench
// does): each opens its own window and context and keeps them.
#include "bench/frame_setup.h"
#include "bench/frame_variants.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <string>

namespace {

enum class Variant { ours, sdl, floor };

struct Opened {
    bool done = false;
    bool ok = false;
    Variant variant{};
    int size = -1;
    std::string error;
};
Opened opened;

bool open(Variant variant, int size, benchmark::State& state) {
    if (opened.done && (opened.variant != variant || opened.size != size)) {
        state.SkipWithError("one frame benchmark per process: pass --benchmark_filter");
        return false;
    }
    if (!opened.done) {
        opened.done = true;
        opened.variant = variant;
        opened.size = size;
        const FrameSize frame = frameSizes[size];
        opened.ok = enterAssets();
        if (opened.ok) {
            prepareFrameScene(frame.width, frame.height);
            switch (variant) {
            case Variant::ours:
                opened.ok = openOurFrame(frame.width, frame.height, &opened.error);
                break;
            case Variant::sdl:
                opened.ok = openSdlFrame(frame.width, frame.height, &opened.error);
                break;
            case Variant::floor:
                opened.ok = openFloorFrame(frame.width, frame.height, &opened.error);
                break;
            }
        } else {
            opened.error = "no assets";
        }
    }
    if (!opened.ok) {
        state.SkipWithError(opened.error.c_str());
    }
    return opened.ok;
}

// User and system time of every thread of the process so far.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void label(benchmark::State& state, int size) {
    const FrameSize frame = frameSizes[size];
    state.SetLabel(std::to_string(frame.width) + "x" + std::to_string(frame.height));
}

template <Variant variant, void (*draw)()> void frame(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    if (!open(variant, size, state)) {
        return;
    }
    for (int i = 0; i < 5; ++i) {
        draw(); // first uploads and shader variants out of the way
    }
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        draw();
    }
    // The driver's own threads do most of the drawing: their time counts too.
    state.counters["process_cpu_ms"] =
        (processCpuSeconds() - cpuBefore) * 1e3 / double(state.iterations());
    label(state, size);
}

void ourFrame(benchmark::State& state) {
    frame<Variant::ours, drawOurFrame>(state);
}
void sdlFrame(benchmark::State& state) {
    frame<Variant::sdl, drawSdlFrame>(state);
    if (opened.ok) {
        state.SetLabel(std::string(sdlRendererName()));
    }
}
void floorFrame(benchmark::State& state) {
    frame<Variant::floor, drawFloorFrame>(state);
}

// llvmpipe draws on threads of its own: wall time is what counts.
BENCHMARK(ourFrame)
    ->DenseRange(0, frameSizeCount - 1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sdlFrame)
    ->DenseRange(0, frameSizeCount - 1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(floorFrame)
    ->DenseRange(0, frameSizeCount - 1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
