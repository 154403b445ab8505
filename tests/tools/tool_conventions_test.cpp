// What every tool does alike: -h and --help print its usage and --version its
// version, on standard output with exit code 0, wherever they stand; a fault
// of the command line has one wording in every tool and exit code 2.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

int runForOutput(const std::string& command, std::string* out, bool withErrors = false) {
    FILE* pipe = popen((command + (withErrors ? " 2>&1 >/dev/null" : " 2>/dev/null")).c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out->append(buffer, n);
    }
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(Tools, PrintTheirUsageAndVersionTheUsualWay) {
    const struct {
        const char* path;
        const char* name;
        const char* usualArgument; // one that comes before a late --help
    } tools[] = {
        {VERLET_TRACE_PATH, "verlet-trace", "--scene 0"},
        {VERLET_CAPTURE_PATH, "verlet-capture", "--frames 3"},
        {VERLET_ASSETGEN_PATH, "verlet-assetgen", "assets"},
    };
    for (const auto& tool : tools) {
        const std::string late = std::string(tool.usualArgument) + " --help";
        for (const std::string& help : {std::string("-h"), std::string("--help"), late}) {
            std::string out;
            EXPECT_EQ(runForOutput(std::string(tool.path) + " " + help, &out), 0)
                << tool.name << " " << help;
            EXPECT_EQ(out.rfind(std::string("usage: ") + tool.name + " ", 0), 0u)
                << tool.name << " " << help;
        }
        std::string version;
        EXPECT_EQ(runForOutput(std::string(tool.path) + " --version", &version), 0);
        EXPECT_EQ(version, std::string(tool.name) + " " VERLET_VERSION "\n");
    }
}

TEST(Tools, ListTheirHelpAndVersionFlags) {
    for (const char* tool : {VERLET_TRACE_PATH, VERLET_CAPTURE_PATH, VERLET_ASSETGEN_PATH}) {
        std::string usage;
        ASSERT_EQ(runForOutput(std::string(tool) + " --help", &usage), 0);
        EXPECT_NE(usage.find("\n  -h, --help "), std::string::npos) << tool;
        EXPECT_NE(usage.find("\n  --version "), std::string::npos) << tool;
        EXPECT_NE(usage.find("\"--\""), std::string::npos) << tool << ": says what -- does";
    }
}

// The same fault gives the same words in every tool that can have it, with
// the limit named, on one line of standard error and exit code 2.
TEST(Tools, SayEachFaultOneWay) {
    const std::string trace = std::string(VERLET_TRACE_PATH);
    const std::string capture = std::string(VERLET_CAPTURE_PATH);
    const std::string assetgen = std::string(VERLET_ASSETGEN_PATH);
    const std::string demo = std::string(VERLET_DEMO_PATH);
    const struct {
        std::string command;
        std::string error; // after "TOOL: ", before " (see --help)"
    } cases[] = {
        {trace + " --scene 0 --bogus", "unknown option '--bogus'"},
        {capture + " --bogus", "unknown option '--bogus'"},
        {assetgen + " --bogus out", "unknown option '--bogus'"},
        {trace + " --scene", "--scene needs a value"},
        {capture + " --frames", "--frames needs a value"},
        {trace + " --scene=", "--scene needs a value"},
        {capture + " --sheet=", "--sheet needs a value"},
        {capture + " --out=", "--out needs a value"},
        {capture + " --dir ''", "--dir needs a value"},
        {trace + " --sounds=1 --scene 0", "--sounds takes no value"},
        {capture + " --version=1", "--version takes no value"},
        {assetgen + " --force=1 out", "--force takes no value"},
        {trace + " --scene 0 --width 99999999999",
         "--width needs a whole number from 1 to 2147483647, got '99999999999'"},
        {trace + " --scene 8", "--scene needs a whole number from 0 to 7, got '8'"},
        {trace + " --scene 0 --kick 0:5",
         "--kick's STEP needs a whole number from 1 to 2147483647, got '0'"},
        {capture + " --frames 99999999999",
         "--frames needs a whole number from 0 to 100000000, got '99999999999'"},
        {capture + " --png-every=0",
         "--png-every needs a whole number from 1 to 100000000, got '0'"},
        // After "--" nothing is an option: the trace and capture tools take
        // no other arguments.
        {trace + " --scene 0 -- --steps", "unexpected argument '--steps'"},
        {capture + " -- --frames", "unexpected argument '--frames'"},
        {trace + " --scene 0 stray", "unexpected argument 'stray'"},
        // The program itself: its two options with a value, and nothing else.
        {demo + " --bogus", "unknown option '--bogus'"},
        {demo + " --record", "--record needs a value"},
        {demo + " --replay=", "--replay needs a value"},
        {demo + " --help=1", "--help takes no value"},
        {demo + " --record a.txt --replay b.txt", "--record and --replay cannot both be given"},
        {capture + " --replay s.txt --frames 3",
         "--replay gives the frames and the keys: --frames and --keys cannot be given with it"},
        {capture + " --frames 0 --video run.webm", "--video needs at least one frame"},
        {capture + " --keys 2:space --replay s.txt",
         "--replay gives the frames and the keys: --frames and --keys cannot be given with it"},
    };
    for (const auto& c : cases) {
        std::string errors;
        EXPECT_EQ(runForOutput(c.command, &errors, true), 2) << c.command;
        const std::string tool =
            c.command.substr(c.command.rfind('/', c.command.find(' ')) + 1,
                             c.command.find(' ') - c.command.rfind('/', c.command.find(' ')) - 1);
        EXPECT_EQ(errors, tool + ": " + c.error + " (see --help)\n") << c.command;
    }
}

TEST(Tools, DoubleDashEndsTheFlagsOfTheTrace) {
    std::string plain, ended;
    EXPECT_EQ(runForOutput(std::string(VERLET_TRACE_PATH) + " --scene 1 --steps 2", &plain), 0);
    EXPECT_EQ(runForOutput(std::string(VERLET_TRACE_PATH) + " --scene 1 --steps 2 --", &ended), 0);
    EXPECT_EQ(plain, ended);
    EXPECT_FALSE(plain.empty());
}

// A folder it cannot work in is a fault of the run, not of the command line;
// an output folder is made with every folder above it.
TEST(Tools, CaptureFoldersAreRunFaultsAndMadeWhole) {
    std::string errors;
    EXPECT_EQ(runForOutput(std::string(VERLET_CAPTURE_PATH) + " --dir /nonexistent --frames 1",
                           &errors, true),
              1);
    EXPECT_EQ(errors.rfind("verlet-capture: cannot work in /nonexistent: ", 0), 0u) << errors;

    char pattern[] = "/tmp/verlet-out-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string out = std::string(pattern) + "/a/b/c";
    std::string said;
    EXPECT_EQ(runForOutput(std::string(VERLET_CAPTURE_PATH) +
                               " --dir " VERLET_ASSETS_DIR " --frames 2 --png-every 2 --out " + out,
                           &said, true),
              0)
        << said;
    struct stat status;
    EXPECT_EQ(stat((out + "/frame-00002.png").c_str(), &status), 0);
    EXPECT_EQ(std::system(("rm -rf '" + std::string(pattern) + "'").c_str()), 0);
}
