#pragma once
// What the benchmarks share: the spread of repeated runs (minimum, median,
// maximum), peak memory, and runs of another program timed with its own
// peak memory.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

using Clock = std::chrono::steady_clock;

[[noreturn]] inline void die(const std::string& m) {
    std::fprintf(stderr, "bench: %s\n", m.c_str());
    std::exit(1);
}

struct Spread {
    double min = 0, median = 0, max = 0;
};
inline Spread spread(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

// Seconds `work` takes.
template <class Work>
double seconds(Work&& work) {
    auto t0 = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// This process's peak resident memory so far.
inline double peakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

struct Run {
    double seconds = 0;
    double peakMb = 0;  // the program's own ru_maxrss
};

// Runs a program to its end, standard input from `in` and output to
// `out` (both may be empty: /dev/null); dies when it fails.
inline Run runProgram(const std::vector<std::string>& args, const std::string& in = {},
                      const std::string& out = {}) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, in.empty() ? "/dev/null" : in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.empty() ? "/dev/null" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    auto t0 = Clock::now();
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) die("cannot start " + args[0]);
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    rusage ru{};
    if (wait4(pid, &status, 0, &ru) < 0) die("wait4");
    Run r;
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    r.peakMb = ru.ru_maxrss / 1024.0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string all;
        for (auto& a : args) all += a + " ";
        die("failed: " + all);
    }
    return r;
}

// One line of a table: a name and its spread, in the unit given.
inline void printSpread(const char* name, const Spread& s, const char* unit = "s") {
    std::printf("  %-44s %9.3f %9.3f %9.3f %s\n", name, s.min, s.median, s.max, unit);
}
// The ratio of two spreads, of the minimums and of the medians.
inline void printRatio(const char* name, const Spread& a, const Spread& b, double target) {
    std::printf("  %-44s %9.2f %9.2f           (min, median; target <= %.1f)\n", name, a.min / b.min,
                a.median / b.median, target);
}

}  // namespace bench
