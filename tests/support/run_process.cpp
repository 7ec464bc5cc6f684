/*
 * Runs a program to its end and returns its status and everything it wrote. run_process writes the
 * input to one scratch file, starts the child with its three standard streams on such files,
 * waits, and only then reads the two outputs back by name with slurp. child_environment builds the
 * variables the child receives. Failures to set up or start the child are thrown as
 * std::runtime_error.
 */
#include "support/run_process.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Standard input and both outputs go through scratch files, so a large input
// or output can never fill a pipe and stall either side.
int scratch_file(std::string &name) {
    // mkstemp replaces the X's in place, so this must be a writable array, and the name is known
    // only after the call.
    char templ[] = "/tmp/polygcd-test-XXXXXX";
    int fd = mkstemp(templ);
    if (fd < 0)
        throw std::runtime_error("mkstemp failed");
    name = templ;
    return fd;
}

} // namespace

std::vector<std::string> child_environment(const ChildSetup &setup) {
    std::vector<std::string> env;
    // An entry without '=' is its own name, because substr up to npos keeps it whole; this lets a
    // bare "NAME" match "NAME=VALUE".
    const auto name_of = [](const std::string &entry) { return entry.substr(0, entry.find('=')); };
    for (char **e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string &change : setup.env)
            replaced = replaced || name_of(change) == name_of(entry);
        if (!replaced)
            env.push_back(entry);
    }
    // Bare names are not added back, which is what removes them: A=0 and B=2 changed by "A=1" and
    // "B" leave A=1.
    for (const std::string &change : setup.env)
        if (change.find('=') != std::string::npos)
            env.push_back(change);
    return env;
}

ProcessResult run_process(const std::string &path, const std::vector<std::string> &args,
                          const std::string &input, const ChildSetup &setup) {
    std::string in_name, out_name, err_name;
    int in_fd = scratch_file(in_name);
    int out_fd = scratch_file(out_name);
    int err_fd = scratch_file(err_name);
    if (write(in_fd, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        throw std::runtime_error("write failed");
    // The child's descriptor shares this file offset, so without the rewind it would start at the
    // end and read nothing.
    lseek(in_fd, 0, SEEK_SET);

    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(path.c_str()));
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    // posix_spawn rather than fork: it does not copy the test process, so a
    // few thousand runs stay cheap.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_fd, 0);
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
    if (!setup.cwd.empty())
        posix_spawn_file_actions_addchdir_np(&actions, setup.cwd.c_str());
    std::vector<std::string> env = child_environment(setup);
    // envp only points into the strings of env, which must stay unchanged until the spawn.
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns its error number instead of setting errno.
    const int spawned =
        posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot run " + path);
    int status = 0;
    waitpid(pid, &status, 0);
    close(in_fd);
    close(out_fd);
    close(err_fd);

    ProcessResult r;
    if (WIFEXITED(status))
        r.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        r.signal = WTERMSIG(status);
    r.out = slurp(out_name);
    r.err = slurp(err_name);
    std::remove(in_name.c_str());
    std::remove(out_name.c_str());
    std::remove(err_name.c_str());
    return r;
}

// An empty or unreadable file puts nothing into s, and the result is an empty string.
std::string slurp(const std::string &name) {
    std::ifstream f(name, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}
