// Times commands from process start to their exit, many runs each, the
// commands taking turns (each round in the opposite order of the one before),
// and prints one line per command, in the order given: the median and the
// fastest in milliseconds, "median_ms min_ms runs".
//   startup-timer RUNS COMMAND [ARGS...] [-- COMMAND [ARGS...]]...
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <vector>

namespace {

// One run with its output discarded; negative when it failed.
double runOnce(char** command) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execvp(command[0], command);
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return -1.0;
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: startup-timer RUNS COMMAND [ARGS...] [-- COMMAND [ARGS...]]...\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    if (runs < 1) {
        std::fprintf(stderr, "startup-timer: RUNS must be at least 1\n");
        return 2;
    }
    // Each command ends where the next "--" stands, which becomes its end.
    std::vector<char**> commands{argv + 2};
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            argv[i] = nullptr;
            commands.push_back(argv + i + 1);
        }
    }
    for (char** command : commands) {
        if (!command[0]) {
            std::fprintf(stderr, "startup-timer: an empty command\n");
            return 2;
        }
        runOnce(command); // caches warm
    }
    std::vector<std::vector<double>> times(commands.size());
    for (int round = 0; round < runs; ++round) {
        for (std::size_t k = 0; k < commands.size(); ++k) {
            const std::size_t at = round % 2 == 0 ? k : commands.size() - 1 - k;
            const double ms = runOnce(commands[at]);
            if (ms < 0) {
                std::fprintf(stderr, "startup-timer: %s failed\n", commands[at][0]);
                return 1;
            }
            times[at].push_back(ms);
        }
    }
    for (std::vector<double>& each : times) {
        std::sort(each.begin(), each.end());
        std::printf("%.3f %.3f %d\n", each[each.size() / 2], each.front(), runs);
    }
    return 0;
}
