// Golden runs: every scene, built in a 1024 x 768 window and kicked eight times,
// stepped 240 times and compared with tests/physics/golden_runs.txt, which pins
// the whole run. Any change to the order of the step, to a rounding in a
// builder or a kick, or to a constant shows here, and the failure names the
// first step and body that differ.
//
// What the file holds per scene, per step: a hash of the positions of every
// body (structural bodies and constraint visuals alike), which must match
// exactly everywhere; one hexadecimal check digit per body, so that the first
// differing body of that step can be named; and a hash of every body's angle.
// After the last step it holds every body's values in full.
//
// Angles come from atan2f, whose last bit differs between C libraries. No
// position depends on an angle, so positions are exact on every C library
// whose double sin, cos and tan round as glibc's do (the browser build's musl
// gives the same positions: tests/web). The angle hashes are therefore checked
// only under glibc, where the file was written; under another C library the
// angles of the last step are compared within 1e-6 instead.
//
// After a deliberate change of the simulation, write the file again and look
// at what changed:
//   VERLET_WRITE_GOLDEN=tests/physics/golden_runs.txt
//       build/tests/physics/physics_tests --gtest_filter=GoldenRuns.*

#include "base/shell_values.h"
#include "physics/impulses.h"
#include "physics/step.h"
#include "scenes/scenes.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int goldenSteps = 240;
constexpr double angleTolerance = 1e-6;

#ifdef __GLIBC__
constexpr bool anglesExact = true; // the C library the file was written with
#else
constexpr bool anglesExact = false;
#endif

struct Kick {
    int step; // applied before this step, as the Space key between frames
    std::int32_t elapsedMs;
};
// Every 30 steps, in directions of both signs: the last clock before the
// product wraps and the first after it, a negative clock and the largest.
const Kick kicks[] = {{20, 1},    {50, 16667},       {80, 593719},  {110, 593720},
                      {140, -77}, {170, 2147483647}, {200, 123456}, {230, 40503}};

struct FinalBody {
    int entry, kind;
    float x, y, z, angle, scaleX;
};

struct StepRecord {
    std::uint32_t positions = 0;
    std::uint32_t angles = 0;
    std::string checks; // one hexadecimal digit per body, in entry order
};

struct SceneRun {
    int scene = 0;
    std::vector<StepRecord> steps; // steps[0] is the state as built
    std::vector<FinalBody> final;
};

// FNV-1a over the bits of floats.
struct Hash {
    std::uint32_t value = 2166136261u;
    void add(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        for (int i = 0; i < 4; ++i) {
            value = (value ^ ((bits >> (8 * i)) & 0xffu)) * 16777619u;
        }
    }
};

char checkDigit(const Body* b) {
    Hash h;
    h.add(b->x);
    h.add(b->y);
    h.add(b->z);
    const std::uint32_t folded = h.value ^ (h.value >> 16);
    return "0123456789abcdef"[(folded ^ (folded >> 8) ^ (folded >> 4)) & 0xfu];
}

StepRecord record() {
    StepRecord step;
    Hash positions;
    Hash angles;
    for (int entry = 0; entry < world.bodyList->count; ++entry) {
        const Body* b = world.bodyList->entries[entry];
        positions.add(b->x);
        positions.add(b->y);
        positions.add(b->z);
        angles.add(b->angle);
        step.checks += checkDigit(b);
    }
    step.positions = positions.value;
    step.angles = angles.value;
    return step;
}

SceneRun runScene(int scene) {
    windowWidth = 1024;
    windowHeight = 768;
    world.sceneNumber = scene;
    resetWorld();
    buildScene();
    SceneRun run;
    run.scene = scene;
    run.steps.push_back(record());
    for (int step = 1; step <= goldenSteps; ++step) {
        for (const Kick& kick : kicks) {
            if (kick.step == step) {
                elapsedMs = kick.elapsedMs;
                kickGroups();
            }
        }
        stepWorld();
        run.steps.push_back(record());
    }
    for (int entry = 0; entry < world.bodyList->count; ++entry) {
        const Body* b = world.bodyList->entries[entry];
        run.final.push_back({entry, b->kind, b->x, b->y, b->z, b->angle, b->scaleX});
    }
    resetWorld();
    world.sceneNumber = 0;
    elapsedMs = 0;
    return run;
}

std::string kicksText() {
    std::string text;
    for (const Kick& kick : kicks) {
        text += " " + std::to_string(kick.step) + ":" + std::to_string(kick.elapsedMs);
    }
    return text;
}

void writeGolden(const std::string& path, const std::vector<SceneRun>& runs) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr) << path;
    std::fprintf(file,
                 "# Written by golden_runs_test.cpp (see there): per step, the hash of every\n"
                 "# body's position, the hash of every body's angle and one check digit per\n"
                 "# body; after the last step every body's values.\n");
    for (const SceneRun& run : runs) {
        std::fprintf(file, "scene %d steps %d kicks%s\n", run.scene, goldenSteps,
                     kicksText().c_str());
        for (std::size_t s = 0; s < run.steps.size(); ++s) {
            const StepRecord& step = run.steps[s];
            std::fprintf(file, "%zu %08" PRIx32 " %08" PRIx32 " %s\n", s, step.positions,
                         step.angles, step.checks.c_str());
        }
        for (const FinalBody& b : run.final) {
            std::fprintf(file, "body %d %d %.9g %.9g %.9g %.9g %.9g\n", b.entry, b.kind, b.x, b.y,
                         b.z, b.angle, b.scaleX);
        }
    }
    ASSERT_EQ(std::fclose(file), 0) << path;
}

// The golden runs by scene; a scene the file lacks has no steps.
std::vector<SceneRun> readGolden(const std::string& path) {
    std::vector<SceneRun> runs(sceneCount);
    std::ifstream in(path);
    std::string line;
    SceneRun* run = nullptr;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first.empty() || first[0] == '#') {
            continue;
        }
        if (first == "scene") {
            int scene = -1;
            words >> scene;
            run = scene >= 0 && scene < sceneCount ? &runs[scene] : nullptr;
            if (run != nullptr) {
                run->scene = scene;
            }
        } else if (run == nullptr) {
            continue;
        } else if (first == "body") {
            FinalBody b{};
            words >> b.entry >> b.kind >> b.x >> b.y >> b.z >> b.angle >> b.scaleX;
            run->final.push_back(b);
        } else {
            StepRecord step;
            words >> std::hex >> step.positions >> step.angles >> step.checks;
            run->steps.push_back(step);
        }
    }
    return runs;
}

std::string describe(const FinalBody& b) {
    char text[160];
    std::snprintf(text, sizeof text, "kind %d at (%.9g, %.9g, %.9g), angle %.9g, scaleX %.9g",
                  b.kind, b.x, b.y, b.z, b.angle, b.scaleX);
    return text;
}

// The first step whose positions (or, under the golden file's C library,
// angles) differ, named with its first differing body.
void compareSteps(const SceneRun& now, const SceneRun& golden) {
    for (std::size_t s = 0; s < now.steps.size() && s < golden.steps.size(); ++s) {
        const StepRecord& a = now.steps[s];
        const StepRecord& b = golden.steps[s];
        if (a.checks.size() != b.checks.size()) {
            ADD_FAILURE() << "scene " << now.scene << ", step " << s << ": " << a.checks.size()
                          << " bodies, the golden run has " << b.checks.size();
            return;
        }
        if (a.positions != b.positions) {
            std::size_t body = 0;
            while (body < a.checks.size() && a.checks[body] == b.checks[body]) {
                ++body;
            }
            ADD_FAILURE() << "scene " << now.scene << ": positions first differ at step " << s
                          << " (every step before it matches); "
                          << (body < a.checks.size()
                                  ? "the first body whose check differs is entry " +
                                        std::to_string(body) + ", kind " +
                                        std::to_string(now.final[body].kind)
                                  : std::string("no single body's check shows which body"));
            return;
        }
        if (anglesExact && a.angles != b.angles) {
            ADD_FAILURE() << "scene " << now.scene << ": angles first differ at step " << s
                          << " (positions match up to there)";
            return;
        }
    }
}

void compareFinal(const SceneRun& now, const SceneRun& golden) {
    ASSERT_EQ(now.final.size(), golden.final.size()) << "scene " << now.scene;
    for (std::size_t i = 0; i < now.final.size(); ++i) {
        const FinalBody& a = now.final[i];
        const FinalBody& b = golden.final[i];
        const bool anglesMatch = anglesExact
                                     ? a.angle == b.angle
                                     : std::fabs(double(a.angle) - b.angle) <= angleTolerance;
        if (a.kind != b.kind || a.x != b.x || a.y != b.y || a.z != b.z || a.scaleX != b.scaleX ||
            !anglesMatch) {
            ADD_FAILURE() << "scene " << now.scene << ", after step " << goldenSteps << ": entry "
                          << a.entry << " is " << describe(a) << "; the golden run has it "
                          << describe(b);
            return; // the first is enough: the rest follow from it
        }
    }
}

TEST(GoldenRuns, EverySceneWithKicksStepsAsItDid) {
    std::vector<SceneRun> runs;
    for (int scene = 0; scene < sceneCount; ++scene) {
        runs.push_back(runScene(scene));
    }
    if (const char* path = std::getenv("VERLET_WRITE_GOLDEN")) {
        writeGolden(path, runs);
        GTEST_SKIP() << "wrote " << path;
    }
    const std::vector<SceneRun> golden = readGolden(VERLET_GOLDEN_RUNS);
    for (int scene = 0; scene < sceneCount; ++scene) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        ASSERT_EQ(golden[scene].steps.size(), runs[scene].steps.size())
            << VERLET_GOLDEN_RUNS << " has no complete run of this scene";
        compareSteps(runs[scene], golden[scene]);
        compareFinal(runs[scene], golden[scene]);
    }
}

} // namespace
