#include "support/run_process.h"
#include "process/child.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace {

// Standard input comes from a scratch file, as from a file a user names: a
// child that reads only part of it leaves the rest unread, with no pipe to
// break.
int scratch_input(const std::string &input, std::string &name) {
    char templ[] = "/tmp/polygcd-test-XXXXXX";
    const int fd = mkstemp(templ);
    if (fd < 0)
        throw std::runtime_error("mkstemp failed");
    name = templ;
    if (write(fd, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        throw std::runtime_error("write failed");
    lseek(fd, 0, SEEK_SET);
    return fd;
}

} // namespace

std::vector<std::string> child_environment(const ChildSetup &setup) {
    return polygcd::child_environment(setup.env);
}

ProcessResult run_process(const std::string &path, const std::vector<std::string> &args,
                          const std::string &input, const ChildSetup &setup) {
    polygcd::Child child;
    child.program = path;
    child.args = args;
    child.env = setup.env;
    child.cwd = setup.cwd;
    std::string in_name;
    child.input_fd = scratch_input(input, in_name);
    const polygcd::ChildResult r = polygcd::run_child(child);
    close(child.input_fd);
    std::remove(in_name.c_str());
    if (!r.not_started.empty())
        throw std::runtime_error("cannot run " + path + ": " + r.not_started);
    return {r.exit_status, r.signal, r.out, r.err};
}

// An empty or unreadable file puts nothing into s, and the result is an empty string.
std::string slurp(const std::string &name) {
    std::ifstream f(name, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}
