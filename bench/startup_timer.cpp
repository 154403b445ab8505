// Times a command from process start to its exit, many runs, and prints the
// median and the fastest in milliseconds: "median_ms min_ms runs".
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
        std::fprintf(stderr, "usage: startup-timer RUNS COMMAND [ARGS...]\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    if (runs < 1) {
        std::fprintf(stderr, "startup-timer: RUNS must be at least 1\n");
        return 2;
    }
    runOnce(argv + 2); // caches warm
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double ms = runOnce(argv + 2);
        if (ms < 0) {
            std::fprintf(stderr, "startup-timer: %s failed\n", argv[2]);
            return 1;
        }
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("%.3f %.3f %d\n", times[times.size() / 2], times.front(), runs);
    return 0;
}
