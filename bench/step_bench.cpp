// The simulation step per scene, ours beside the same structures in Box2D.
#include "bench/bench_scene.h"
#include "bench/box2d_mirror.h"

#include "physics/step.h"
#include "physics/world.h"
#include "scenes/scenes.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int width = 1024;
constexpr int height = 768;

// Every record of the body list is stepped and drawn: the scene's bodies and
// the pictures of its drawn links.
int countSprites(const BodyList* list) {
    int count = 0;
    for (int i = 0; i < list->capacity; ++i) {
        count += list->entries[i] != nullptr;
    }
    return count;
}

int countDrawnLinks(const ConstraintList* list) {
    int count = 0;
    for (int i = 0; i < list->count; ++i) {
        count += list->entries[i] != nullptr && list->entries[i]->visual != nullptr;
    }
    return count;
}

// Both sides start from the built scene and step it until the structures
// rest on the floor, then time a steady stream of steps of that one world.
void ourStep(benchmark::State& state) {
    buildBenchScene(static_cast<int>(state.range(0)), width, height);
    for (int i = 0; i < benchWarmUpSteps; ++i) {
        stepWorld();
    }
    for (auto _ : state) {
        stepWorld();
        benchmark::ClobberMemory();
    }
    const int sprites = countSprites(world.bodyList);
    state.counters["sprites"] = sprites;
    state.counters["bodies"] = sprites - countDrawnLinks(world.constraintList);
    state.counters["constraints"] = world.constraintList->count;
}

void box2dStep(benchmark::State& state) {
    buildBenchScene(static_cast<int>(state.range(0)), width, height);
    Box2dMirror mirror = mirrorWorld(world, width, height);
    for (int i = 0; i < benchWarmUpSteps; ++i) {
        stepMirror(&mirror);
    }
    for (auto _ : state) {
        stepMirror(&mirror);
        benchmark::ClobberMemory();
    }
    state.counters["bodies"] = mirror.bodyCount;
    state.counters["constraints"] = mirror.jointCount;
    state.counters["rigid"] = mirror.rigidJointCount;
    releaseMirror(&mirror);
}

BENCHMARK(ourStep)->DenseRange(0, sceneCount - 1);
BENCHMARK(box2dStep)->DenseRange(0, sceneCount - 1);

} // namespace

BENCHMARK_MAIN();
