// Whole runs of a program for the benchmarks that compare or size them, by
// the programs' own runner (process/child.h).
#pragma once

#include "process/child.h"

#include <algorithm>
#include <fcntl.h>
#include <string>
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
                          const std::vector<std::string> &args = {}) {
    polygcd::Child child;
    child.program = program;
    child.args = args;
    child.input_fd = open(input, O_RDONLY | O_CLOEXEC);
    child.output_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const polygcd::ChildResult r = polygcd::run_child(child);
    close(child.input_fd);
    close(child.output_fd);
    return {r.exit_status == 0, r.cpu_seconds, r.peak_kb, r.wall_seconds};
}

// The median of a sample of times.
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
