// Running a program as a child process and measuring it, for the benchmarks
// that compare or size whole runs.
#pragma once

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct ChildRun {
    bool ok;        // exited with status 0
    double seconds; // processor time, user + system
    long peak_kb;   // peak resident memory
    double wall;    // elapsed seconds
};

// Runs program with the given arguments, standard input from the file input
// and standard output discarded, and waits for it.
inline ChildRun run_child(const char *program, const char *input,
                          std::vector<const char *> args = {}) {
    args.insert(args.begin(), program);
    args.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(input, O_RDONLY), out = open("/dev/null", O_WRONLY);
        dup2(in, 0);
        dup2(out, 1);
        execv(program, const_cast<char *const *>(args.data()));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto seconds = [](const timeval &t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0,
            seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss, wall};
}

// The median of a sample of times.
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
