// Runs a program as a child process, for black-box tests, with the
// programs' own runner (process/child.h).
#pragma once

#include <string>
#include <vector>

struct ProcessResult {
    int exit_status = -1; // exit status when the process exited, else -1
    int signal = 0;       // the signal that ended it, else 0
    std::string out;
    std::string err;
};

// How a child's environment and working folder differ from this process's:
// "NAME=VALUE" sets a variable, a bare "NAME" removes it.
struct ChildSetup {
    std::vector<std::string> env;
    std::string cwd; // empty: this process's
};

// Runs path with args, feeding it input on standard input, and waits for it.
ProcessResult run_process(const std::string &path, const std::vector<std::string> &args,
                          const std::string &input, const ChildSetup &setup = {});

// The environment of this process changed as setup.env says.
std::vector<std::string> child_environment(const ChildSetup &setup);

// The whole content of a file; empty when it cannot be read.
std::string slurp(const std::string &name);
