// Running a program as a child process: its standard input fed, its
// standard output and standard error taken, all at once so that no pipe
// fills while the child waits on another; then how it ended and what it
// cost. sweep --plot runs gnuplot with it, the black-box tests the
// programs, the benchmarks whole runs.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <cstddef>
#include <string>
#include <vector>

namespace polygcd {

struct Child {
    std::string program;           // a path, or a name to look up in PATH
    std::vector<std::string> args; // after the program's name
    // Changes to this process's environment: "NAME=VALUE" sets NAME, a bare
    // "NAME" removes it.
    std::vector<std::string> env;
    std::string cwd;   // empty: this process's
    std::string input; // fed to standard input, unless input_fd >= 0
    int input_fd = -1; // standard input from this descriptor
    // Standard output: this descriptor itself; or, where output_fd < 0,
    // copied to copy_output_to, which reports a failed write; or, where both
    // are -1, kept in out.
    int output_fd = -1;
    int copy_output_to = -1;
    std::size_t error_limit = std::string::npos; // standard error kept, at most
    // The signals the child starts with at their default handling, nothing
    // blocked; null: as this process has them.
    const sigset_t *signal_defaults = nullptr;
    // Where the child's pid is kept while it runs, for a stop signal's cleanup
    // to end it (process/stop_signals.h): set with the stop signals blocked,
    // so that no signal finds the child started and not recorded, and set
    // back to 0 the same way once it has ended.
    volatile pid_t *running = nullptr;
};

struct ChildResult {
    std::string not_started; // why the child could not be started, else empty
    int exit_status = -1;    // when it exited, else -1
    int signal = 0;          // the signal that ended it, else 0
    std::string out, err;
    // errno of a failed write to copy_output_to; the child is then stopped.
    int write_error = 0;
    double cpu_seconds = 0;  // the child's processor time, user and system
    long peak_kb = 0;        // its peak resident memory
    double wall_seconds = 0; // from its start to its end
};

// Runs child and waits for it. A child that stops reading its input early
// is no failure here: the rest is dropped, and this process gets no SIGPIPE.
ChildResult run_child(const Child &child);

// This process's environment changed as env says (Child::env).
std::vector<std::string> child_environment(const std::vector<std::string> &env);

} // namespace polygcd
