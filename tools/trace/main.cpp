// verlet-trace: runs the simulation without window, pictures or sound and
// prints it as CSV, one block per step.
#include "app/shell_values.h"
#include "physics/impulses.h"
#include "physics/step.h"
#include "scenes/scenes.h"
#include "tools/trace/sound_recorder.h"
#include "tools/trace/trace_options.h"

#include <cstdio>

namespace {

void printBodies(int step) {
    const BodyList* list = world.bodyList;
    for (int entry = 0; entry < listCapacity; ++entry) {
        const Body* b = list->entries[entry];
        if (b != nullptr) {
            std::printf("%d,%d,%d,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g\n", step, entry,
                        b->kind, b->x, b->y, b->z, b->prevX, b->prevY, b->prevZ, b->radius,
                        b->angle, b->scaleX, b->scaleY);
        }
    }
}

void printSounds(int step) {
    for (int row : soundRequests) {
        std::printf("%d,%d\n", step, row);
    }
    soundRequests.clear();
}

void applyKicks(const TraceOptions& options, int step) {
    for (const TraceKick& kick : options.kicks) {
        if (kick.step == step) {
            elapsedMs = kick.elapsedMs;
            kickGroups();
        }
    }
}

void printStep(const TraceOptions& options, int step) {
    if (options.sounds) {
        printSounds(step);
    } else {
        printBodies(step);
    }
}

} // namespace

int main(int argc, char** argv) {
    TraceOptions options;
    std::string problem = parseTraceOptions(argc, argv, &options);
    if (!problem.empty()) {
        std::fprintf(stderr, "verlet-trace: %s (see --help)\n", problem.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(traceUsage, stdout);
        return 0;
    }
    windowWidth = options.width;
    windowHeight = options.height;
    world.sceneNumber = options.scene;
    resetWorld();
    buildScene();

    std::puts(options.sounds
                  ? "step,row"
                  : "step,entry,kind,x,y,z,prevX,prevY,prevZ,radius,angle,scaleX,scaleY");
    printStep(options, 0);
    for (int step = 1; step <= options.steps; ++step) {
        applyKicks(options, step);
        stepWorld();
        printStep(options, step);
    }
    return 0;
}
