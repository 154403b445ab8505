// What every tool does alike: -h and --help print its usage and --version its
// version, on standard output with exit code 0, wherever they stand.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

int runForOutput(const std::string& command, std::string* out) {
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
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
