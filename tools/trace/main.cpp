// verlet-trace: runs the simulation without window, pictures or sound and
// prints it as CSV, one block per step.
#include "base/command_line.h"
#include "base/shell_values.h"
#include "physics/impulses.h"
#include "physics/step.h"
#include "platform/standard_streams.h"
#include "scenes/scenes.h"
#include "tools/common/body_csv.h"
#include "tools/common/output_file.h"
#include "tools/trace/trace_options.h"

#include <cstdio>

namespace {

// The rows the step asked for, as the program hands them to the sound bank.
void printSounds(int step) {
    for (int i = 0; i < world.hits.count; ++i) {
        std::printf("%d,%d\n", step, world.hits.rows[i]);
    }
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
        writeBodyRows(stdout, step, world.bodyList);
    }
}

} // namespace

int main(int argc, char** argv) {
    openClosedStandardStreams();
    TraceOptions options;
    std::string problem = parseTraceOptions(argc, argv, &options);
    if (!problem.empty()) {
        return usageError("verlet-trace", problem);
    }
    if (options.help || options.version) {
        if (options.help) {
            std::fputs(traceUsage, stdout);
        } else {
            printVersion("verlet-trace");
        }
        return closeStandardOutput("verlet-trace") ? 0 : 1;
    }
    windowWidth = options.width;
    windowHeight = options.height;
    world.sceneNumber = options.scene;
    resetWorld();
    buildScene();

    std::puts(options.sounds ? "step,row" : bodyCsvHeader);
    printStep(options, 0);
    // A trace nobody can read any more is not worth computing to its end.
    for (int step = 1; step <= options.steps && noteStandardOutputError(); ++step) {
        applyKicks(options, step);
        stepWorld();
        printStep(options, step);
    }
    return closeStandardOutput("verlet-trace") ? 0 : 1;
}
