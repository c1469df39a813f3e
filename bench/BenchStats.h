// What every benchmark here prints: each measurement's samples as min, median and max, the yardstick
// measured in the same run, the ratio of the medians and the goal it is held to; and the one way whole
// processes are started and timed, so both sides of a comparison are timed alike.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <vector>

extern char **environ;

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Samples {
    std::string name;
    std::vector<double> values;

    double Min() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
    double Max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
    double Median() const
    {
        if (values.empty()) return 0;
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
    void Add(double v) { values.push_back(v); }
};

// One line: name, min, median, max and the sample count, in the unit given.
inline void Print(const Samples &s, const char *unit = "ms")
{
    std::printf("%-44s min %10.3f %s   median %10.3f %s   max %10.3f %s   (%zu samples)\n", s.name.c_str(), s.Min(),
                unit, s.Median(), unit, s.Max(), unit, s.values.size());
}

// The ratio of the medians against the goal, printed; true when the goal is met.
inline bool PrintRatio(const char *what, double ours, double yardstick, double goal)
{
    const double ratio = yardstick > 0 ? ours / yardstick : 0;
    const bool met = yardstick > 0 && ratio <= goal;
    std::printf("%s: ratio %.3f (goal at most %.3g): %s\n", what, ratio, goal, met ? "met" : "NOT met");
    return met;
}

// A goal given as a bound of its own, not a ratio.
inline bool PrintBound(const char *what, double value, const char *unit, double bound)
{
    const bool met = value <= bound;
    std::printf("%s: %.3f %s (goal at most %.3g %s): %s\n", what, value, unit, bound, unit, met ? "met" : "NOT met");
    return met;
}

struct ProcessRun {
    bool ok = false;          // started and ended with status 0
    double ms = 0;            // from just before the spawn to the end of the wait
    long peakKb = 0;          // the peak resident memory wait4 gives (Linux counts the parent's at the exec)
    Clock::time_point spawned;
    std::string output;       // what it wrote on stderr, when asked to keep it
};

// Starts argv (argv[0] a path, or a name looked for on PATH; no shell) with extra "NAME=value" entries
// added to the environment, its standard output to /dev/null, and waits for it. With keepStderr its
// stderr is read into output.
inline ProcessRun RunProcess(const std::vector<std::string> &argv, const std::vector<std::string> &env = {},
                             bool keepStderr = false)
{
    ProcessRun run;
    std::vector<std::string> envText;
    for (char **e = environ; *e; ++e) envText.emplace_back(*e);
    for (const std::string &e : env) envText.push_back(e);
    std::vector<char *> args, envp;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    for (std::string &e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    if (keepStderr && pipe(pipeFds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (keepStderr) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    }
    pid_t pid = 0;
    run.spawned = Clock::now();
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (keepStderr) close(pipeFds[1]);
    if (rc != 0) {
        if (keepStderr) close(pipeFds[0]);
        return run;
    }
    if (keepStderr) {
        char buf[4096];
        ssize_t got;
        while ((got = read(pipeFds[0], buf, sizeof buf)) > 0) run.output.append(buf, size_t(got));
        close(pipeFds[0]);
    }
    int status = 0;
    rusage usage{};
    const pid_t waited = wait4(pid, &status, 0, &usage);
    run.ms = Ms(run.spawned, Clock::now());
    run.peakKb = usage.ru_maxrss;
    run.ok = waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// The folder the benchmark program stands in (the build folder).
inline std::string ProgramFolder()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string p(path, size_t(n));
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

// The samples to take: the first argument when it is a number, else the given count.
inline int SampleCount(int argc, char **argv, int fallback)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 0;
    return n > 0 ? n : fallback;
}

}  // namespace bench
