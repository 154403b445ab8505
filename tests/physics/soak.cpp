// verlet-soak: every scene for a long run, with kicks every few hundred steps
// and scene changes in between, in a roomy and a cramped window. After every
// step no stored value may be NaN and every body of a structure must be
// finite and lie inside the walls; over the whole run the heap in use may not grow.
//   verlet-soak [--steps N]   steps per scene and window in each of four passes
//                             (default 100000)

#include "base/command_line.h"
#include "base/shell_values.h"
#include "physics/impulses.h"
#include "physics/step.h"
#include "physics/world.h"
#include "scenes/scenes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {
std::size_t liveBytes = 0;
}

// Each block carries its requested size in front, so that the count is exact
// whatever size of chunk malloc picked.
constexpr std::size_t blockHeader = alignof(std::max_align_t);

void* operator new(std::size_t size) {
    char* block = static_cast<char*>(std::malloc(blockHeader + size));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    *reinterpret_cast<std::size_t*>(block) = size;
    liveBytes += size;
    return block + blockHeader;
}

void* operator new[](std::size_t size) {
    return operator new(size);
}

void operator delete(void* block) noexcept {
    if (block != nullptr) {
        char* start = static_cast<char*>(block) - blockHeader;
        liveBytes -= *reinterpret_cast<std::size_t*>(start);
        std::free(start);
    }
}

void operator delete[](void* block) noexcept {
    operator delete(block);
}

void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}

void operator delete[](void* block, std::size_t) noexcept {
    operator delete(block);
}

namespace {

struct Window {
    int width, height;
};

bool allOf(const Body& b, bool (*test)(float)) {
    const float values[] = {b.x,     b.y,      b.z,     b.prevX,  b.prevY,
                            b.prevZ, b.radius, b.angle, b.scaleX, b.scaleY};
    for (float v : values) {
        if (!test(v)) {
            return false;
        }
    }
    return true;
}

bool notNaN(float v) {
    return !std::isnan(v);
}

bool finite(float v) {
    return std::isfinite(v);
}

// A body of a structure may touch a wall but never pass it.
bool insideWalls(const Body& b) {
    const float slack = 1e-3f;
    return b.x >= b.radius - slack && b.x <= windowWidth - b.radius + slack &&
           b.y >= b.radius - slack && b.y <= windowHeight - b.radius + slack;
}

bool checkWorld(int scene, long step) {
    // A visual's previous position may run off to infinity: its position is
    // overwritten with the midpoint after every edge response, so an edge hit
    // can grow its z velocity each step. It is never used for anything drawn,
    // but it must never become NaN.
    for (int i = 0; i < world.bodyList->count; ++i) {
        const Body* body = world.bodyList->entries[i];
        if (body != nullptr && !allOf(*body, notNaN)) {
            std::fprintf(stderr, "scene %d step %ld: body %d holds a NaN\n", scene, step, i);
            return false;
        }
    }
    for (const BodyGroup* group : {world.groupA, world.groupB}) {
        for (int i = 0; group != nullptr && i < group->bodyCount; ++i) {
            const Body& b = *group->bodies[i];
            if (!allOf(b, finite) || !insideWalls(b)) {
                std::fprintf(stderr,
                             "scene %d step %ld: body at (%g, %g) r %g is outside %d x %d\n", scene,
                             step, b.x, b.y, b.radius, windowWidth, windowHeight);
                return false;
            }
        }
    }
    return true;
}

// What new has handed out and delete not yet taken back, in requested bytes.
// malloc's own statistics count its per-thread caches as in use, which makes
// a warm-up look like growth.
std::size_t heapInUse() {
    return liveBytes;
}

constexpr long long maxSteps = 100000000;

// The tools' conventions and wording (base/command_line.h); the run's length
// is bounded, as 64 rounds of this many steps take hours already.
long stepsFromArguments(int argc, char** argv) {
    long long steps = 100000;
    ArgumentReader arguments = readArguments(argc, argv);
    while (nextArgument(&arguments)) {
        const std::string& flag = arguments.flag;
        std::string value;
        if (arguments.operand) {
            std::exit(usageError("verlet-soak", unexpectedArgument(flag)));
        } else if (isHelpFlag(flag)) {
            std::fputs("usage: verlet-soak [--steps N]\n"
                       "Every scene in two windows, N steps each (default 100000), four times\n"
                       "over, checking the world after every step and the heap after each.\n",
                       stdout);
            std::exit(std::fflush(stdout) == 0 ? 0 : 1);
        } else if (flag != "--steps") {
            std::exit(usageError("verlet-soak", unknownOption(flag)));
        } else if (!takeValue(&arguments, &value)) {
            std::exit(usageError("verlet-soak", needsValue(flag)));
        } else if (!parseWholeNumber(value, 1, maxSteps, &steps)) {
            std::exit(usageError("verlet-soak", needsWholeNumber(flag, 1, maxSteps, value)));
        }
    }
    return static_cast<long>(steps);
}

} // namespace

int main(int argc, char** argv) {
    const long steps = stepsFromArguments(argc, argv);
    const Window windows[] = {{1024, 768}, {160, 120}};
    // Four passes over every scene in both windows, so that each quarter of
    // the run does the same work and leaves the heap the same.
    const int passes = 4;
    const int rounds = passes * 2 * sceneCount;
    std::vector<std::size_t> heap; // after each round
    heap.reserve(rounds);          // before counting starts
    long total = 0;
    for (int round = 0; round < rounds; ++round) {
        const Window window = windows[(round / sceneCount) % 2];
        windowWidth = window.width;
        windowHeight = window.height;
        const int scene = round % sceneCount;
        world.sceneNumber = scene;
        resetWorld();
        buildScene();
        for (long step = 1; step <= steps; ++step, ++total) {
            // The clock runs through every value, wrapping past 2^31 ms.
            elapsedMs = static_cast<std::int32_t>(static_cast<std::uint32_t>(total) * 40503u);
            if (step % 250 == 0) {
                kickGroups();
            }
            if (step % 20000 == 0) {
                resetWorld(); // Enter: the scene starts over
                buildScene();
            }
            stepWorld();
            if (!checkWorld(scene, step)) {
                return 1;
            }
        }
        heap.push_back(heapInUse());
    }
    resetWorld();
    const int quarter = rounds / passes;
    std::size_t first = *std::max_element(heap.begin(), heap.begin() + quarter);
    std::size_t last = *std::max_element(heap.end() - quarter, heap.end());
    std::printf("%d rounds of %ld steps: at most %zu bytes of heap in use in the first quarter, "
                "%zu in the last\n",
                rounds, steps, first, last);
    if (last > first) {
        std::fprintf(stderr, "the heap grew by %zu bytes\n", last - first);
        return 1;
    }
    return 0;
}
