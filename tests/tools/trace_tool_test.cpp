/*
 * Runs the verlet-trace program through a shell and checks its exit code, standard output and
 * standard error. For the traces of body positions, the expected text is computed in this process
 * by driving the same scene, kick and step functions over the global world, so the two outputs
 * must match character for character. Bad arguments, output that cannot be written and the sounds
 * mode are checked against fixed texts, codes or line counts instead.
 */
#include "base/shell_values.h"
#include "physics/impulses.h"
#include "physics/step.h"
#include "scenes/scenes.h"
#include "tests/harness/small_disk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// exitCode stays -1 when the pipe could not be opened or the command did not end by a normal exit,
// so it cannot pass for one of the tool's codes.
struct TraceRun {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs verlet-trace with the given arguments, capturing both streams.
TraceRun runTrace(const std::string& arguments) {
    // The process id keeps test processes running at once apart, and the counter keeps the runs
    // within one process apart, so no run reads another's error file.
    static int runs = 0;
    const std::string errFile = testing::TempDir() + "verlet-trace-stderr-" +
                                std::to_string(getpid()) + "-" + std::to_string(++runs) + ".txt";
    // The arguments go to the shell unquoted, so a test can put a redirection such as >/dev/full
    // in them; standard output then goes there and not into the pipe.
    const std::string command = std::string(VERLET_TRACE_PATH) + " " + arguments + " 2>" + errFile;
    TraceRun run{-1, "", ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    size_t n;
    // Reads to the end of the output before pclose waits for the command. Standard error goes to a
    // file, so there is only one pipe to drain and the tool cannot block on a second, full one.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.out.append(buffer, n);
    }
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (FILE* err = std::fopen(errFile.c_str(), "r")) {
        while ((n = fread(buffer, 1, sizeof buffer, err)) > 0) {
            run.err.append(buffer, n);
        }
        std::fclose(err);
    }
    std::remove(errFile.c_str());
    return run;
}

// Counts only text ended by a newline: "a\nb" gives just "a", and an empty text gives no lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        result.push_back(text.substr(start, end - start));
    }
    return result;
}

struct Kick {
    int step;
    std::int32_t ms;
};

// What the tool must print, produced in-process from the same functions.
std::string expectedTrace(int scene, int width, int height, int steps,
                          const std::vector<Kick>& kicks) {
    // The simulation works on globals, so each call sets the window size and scene number and
    // resets the world before building; nothing may carry over from the case before.
    windowWidth = width;
    windowHeight = height;
    world.sceneNumber = scene;
    resetWorld();
    buildScene();
    std::string text = "step,entry,kind,x,y,z,prevX,prevY,prevZ,radius,angle,scaleX,scaleY\n";
    // Step 0 is the scene as built, before any movement, so N steps print N + 1 blocks of rows.
    for (int step = 0; step <= steps; ++step) {
        if (step > 0) {
            // Kicks of one step are applied in list order, before the world moves: with 3:-77 and
            // 3:12, kickGroups runs twice ahead of step 3. A kick beyond the last step is never
            // reached.
            for (const Kick& kick : kicks) {
                if (kick.step == step) {
                    elapsedMs = kick.ms;
                    kickGroups();
                }
            }
            stepWorld();
        }
        for (int entry = 0; entry < listCapacity; ++entry) {
            // Empty slots print nothing, but the entry column keeps the slot's own index, so
            // numbers may skip.
            const Body* b = world.bodyList->entries[entry];
            if (b == nullptr) {
                continue;
            }
            char row[512];
            // Nine significant digits are enough to tell any two different floats apart, so equal
            // text means equal single-precision values.
            std::snprintf(row, sizeof row,
                          "%d,%d,%d,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g\n", step,
                          entry, b->kind, b->x, b->y, b->z, b->prevX, b->prevY, b->prevZ, b->radius,
                          b->angle, b->scaleX, b->scaleY);
            text += row;
        }
    }
    return text;
}

TEST(TraceTool, BadArgumentsExitWithTwoAndOneLine) {
    const char* cases[] = {
        "",
        "--scene",
        "--scene 8",
        "--scene -1",
        "--scene x",
        "--scene 1.5",
        "--scene 0 --steps -1",
        "--scene 0 --width 0",
        "--scene 0 --height -3",
        "--scene 0 --kick 5",
        "--scene 0 --kick a:1",
        "--scene 0 --kick 1:2147483648",
        "--scene 0 --kick 0:5",
        "--scene 0 --frobnicate",
        "--scene 0 --steps 12abc",
    };
    for (const char* arguments : cases) {
        TraceRun run = runTrace(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments;
        EXPECT_TRUE(run.out.empty()) << arguments;
        EXPECT_EQ(lines(run.err).size(), 1u) << arguments << ": " << run.err;
    }
}

TEST(TraceTool, TakesValuesAfterAnEqualsSignToo) {
    TraceRun joined = runTrace("--scene=5 --steps=30 --kick=2:7 --width=800");
    TraceRun apart = runTrace("--scene 5 --steps 30 --kick 2:7 --width 800");
    EXPECT_EQ(joined.exitCode, 0) << joined.err;
    EXPECT_EQ(joined.out, apart.out);
    // The shell splits "--scene= 3" into an empty value and a separate argument "3".
    for (const char* bad : {"--scene 0 --sounds=1", "--scene=", "--scene= 3", "--help=me"}) {
        TraceRun run = runTrace(bad);
        EXPECT_EQ(run.exitCode, 2) << bad;
        EXPECT_EQ(lines(run.err).size(), 1u) << bad << ": " << run.err;
    }
}

// Standard output is checked through its close: a trace that did not reach
// its reader is never a success.
TEST(TraceTool, AStandardOutputThatCannotBeWrittenIsReported) {
    const struct {
        const char* arguments;
        const char* err;
    } cases[] = {
        {"--scene 0 --steps 1000 >/dev/full",
         "verlet-trace: cannot write standard output: No space left on device\n"},
        {"--scene 0 >/dev/full",
         "verlet-trace: cannot write standard output: No space left on device\n"},
        {"--help >/dev/full",
         "verlet-trace: cannot write standard output: No space left on device\n"},
        {"--scene 0 >&-", "verlet-trace: cannot write standard output: Bad file descriptor\n"},
    };
    for (const auto& c : cases) {
        TraceRun run = runTrace(c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.arguments;
        EXPECT_EQ(run.err, c.err) << c.arguments;
    }
    // /dev/full refuses every write, while a small disk can take the start of a trace before it
    // fills.
    SmallDisk disk = mountSmallDisk("64k");
    if (disk.folder.empty()) {
        GTEST_SKIP() << disk.whyNot << ": the full-disk case is skipped";
    }
    TraceRun run = runTrace("--scene 7 --steps 2000 >" + disk.folder + "/trace.csv");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "verlet-trace: cannot write standard output: No space left on device\n");
    unmountSmallDisk(&disk);
}

TEST(TraceTool, PrintsEveryBodyOfEveryStepAsTheProgramComputesIt) {
    struct Case {
        std::string arguments;
        int scene, width, height, steps;
        std::vector<Kick> kicks;
    };
    const Case cases[] = {
        {"--scene 0", 0, 1024, 768, 0, {}},
        {"--scene 3 --steps 5 --width 800 --height 600", 3, 800, 600, 5, {}},
        {"--steps 40 --scene 5 --kick 2:1 --kick 30:593720",
         5,
         1024,
         768,
         40,
         {{2, 1}, {30, 593720}}},
        {"--scene 7 --steps 6 --kick 3:-77 --kick 3:12", 7, 1024, 768, 6, {{3, -77}, {3, 12}}},
        {"--scene 2 --steps 3 --kick 9:5", 2, 1024, 768, 3, {{9, 5}}},
    };
    for (const Case& c : cases) {
        TraceRun run = runTrace(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << c.arguments;
        EXPECT_EQ(run.out, expectedTrace(c.scene, c.width, c.height, c.steps, c.kicks))
            << c.arguments;
    }
    TraceRun scene0 = runTrace("--scene 0 --steps 2");
    std::vector<std::string> rows = lines(scene0.out);
    // One header, then steps 0, 1 and 2 with six bodies each: 19 lines. rows[2] is therefore entry
    // 1 of step 0, whose previous position still equals its position.
    ASSERT_EQ(rows.size(), 1u + 3 * 6);
    EXPECT_EQ(rows[2], "0,1,2,637,434,500,637,434,500,32,0,1,1");
}

TEST(TraceTool, SoundsModeListsEveryRequest) {
    struct Case {
        std::string arguments;
        std::string out;
    };
    const Case cases[] = {
        {"--scene 7 --steps 3 --sounds", "step,row\n2,2\n2,2\n2,2\n"},
        {"--scene 7 --steps 3 --sounds --width 1920 --height 1080", "step,row\n"},
        {"--scene 0 --steps 0 --sounds", "step,row\n"},
    };
    for (const Case& c : cases) {
        TraceRun run = runTrace(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << c.arguments;
        EXPECT_EQ(run.out, c.out) << c.arguments;
    }
    // Balls dropped onto the floor: every request of a step, in order.
    TraceRun run = runTrace("--scene 0 --steps 200 --sounds");
    std::vector<std::string> rows = lines(run.out);
    // Without a single request the loop below would check nothing and pass.
    ASSERT_GT(rows.size(), 1u);
    for (size_t i = 1; i < rows.size(); ++i) {
        const std::string row = rows[i].substr(rows[i].find(',') + 1);
        EXPECT_TRUE(row == "0" || row == "1") << rows[i];
    }
}

} // namespace
