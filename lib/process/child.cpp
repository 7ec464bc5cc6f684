/*
 * Starts a program with posix_spawnp and carries its standard streams in a single poll loop.
 * run_child makes the pipes it needs, prepares the descriptors, signal mask, arguments and
 * environment, spawns, and closes its copies of the child's pipe ends. It then polls until output
 * and error have both ended, reaps the child and fills in the ChildResult. Pipe and
 * NoBrokenPipeSignal undo their work in their destructors, so the early returns need no cleanup of
 * their own.
 */
#include "process/child.h"
#include "process/stop_signals.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace polygcd {

namespace {

// Owns both ends of a pipe. A descriptor of -1 means not open, so a pipe that was never made, or
// an end closed earlier, is passed over.
struct Pipe {
    int fd[2] = {-1, -1};
    ~Pipe() {
        for (int f : fd)
            if (f >= 0)
                close(f);
    }
    void close_end(int i) {
        if (fd[i] >= 0)
            close(fd[i]);
        fd[i] = -1;
    }
};

// A write may take only part of the data, so this goes on from where it stopped. On false, errno
// is still that of the failed write, which run_child stores.
bool write_all(int fd, const char *data, std::size_t n) {
    while (n > 0) {
        const ssize_t w = write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// SIGPIPE blocked in this thread for the life of a run, and one it raised
// taken back before the old mask returns: a child that stops reading is
// then a failed write (EPIPE), not the end of this process.
struct NoBrokenPipeSignal {
    sigset_t pipe_set, old;
    bool was_pending = false;
    NoBrokenPipeSignal() {
        sigemptyset(&pipe_set);
        sigaddset(&pipe_set, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        was_pending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_set, &old);
    }
    ~NoBrokenPipeSignal() {
        sigset_t pending;
        sigpending(&pending);
        // A SIGPIPE that was pending before the run is not this object's to take, so it stays. The
        // zero timeout keeps sigtimedwait from waiting.
        if (!was_pending && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now = {0, 0};
            sigtimedwait(&pipe_set, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }
};

double seconds(const timeval &t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

} // namespace

// A change without "=" is its own name, because substr then takes the whole string. With TMP=/x
// and A=1 inherited, the changes "TMP" and "A=2" leave only A=2.
std::vector<std::string> child_environment(const std::vector<std::string> &env) {
    std::vector<std::string> result;
    const auto name_of = [](const std::string &entry) { return entry.substr(0, entry.find('=')); };
    for (char **e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string &change : env)
            replaced = replaced || name_of(change) == name_of(entry);
        if (!replaced)
            result.push_back(entry);
    }
    for (const std::string &change : env)
        if (change.find('=') != std::string::npos)
            result.push_back(change);
    return result;
}

ChildResult run_child(const Child &child) {
    ChildResult result;
    // Declared before the pipes, so it is destroyed after they are closed; its old mask also
    // serves the child below.
    const NoBrokenPipeSignal no_sigpipe;
    Pipe in, out, err;
    const bool feed = child.input_fd < 0, take_output = child.output_fd < 0;
    // dup2 clears close-on-exec on the copies at 0, 1 and 2, so these are all the child keeps of
    // the pipes. If it inherited the write end of its own input, it would never see that input
    // end.
    if ((feed && pipe2(in.fd, O_CLOEXEC) != 0) || (take_output && pipe2(out.fd, O_CLOEXEC) != 0) ||
        pipe2(err.fd, O_CLOEXEC) != 0) {
        result.not_started = std::strerror(errno);
        return result;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, feed ? in.fd[0] : child.input_fd, 0);
    posix_spawn_file_actions_adddup2(&actions, take_output ? out.fd[1] : child.output_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);
    // The change of directory happens before the exec, so a relative program path is resolved from
    // cwd.
    if (!child.cwd.empty())
        posix_spawn_file_actions_addchdir_np(&actions, child.cwd.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    if (child.signal_defaults != nullptr) {
        // An ignored signal stays ignored across exec, so emptying the mask alone would not
        // restore default handling.
        posix_spawnattr_setsigdefault(&attr, child.signal_defaults);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    } else {
        // The child gets this thread's mask but for the SIGPIPE blocked here.
        sigset_t mask = no_sigpipe.old;
        posix_spawnattr_setsigmask(&attr, &mask);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    }

    std::vector<char *> argv;
    argv.reserve(child.args.size() + 2);
    argv.push_back(const_cast<char *>(child.program.c_str()));
    for (const std::string &a : child.args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env = child_environment(child.env);
    std::vector<char *> envp;
    envp.reserve(env.size() + 1);
    // envp points into the strings of env, which must stay alive and unchanged until the spawn.
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = with_stop_signals_blocked([&] {
        // posix_spawn rather than fork: it does not copy this process, so a
        // few thousand runs stay cheap.
        const int e =
            posix_spawnp(&pid, child.program.c_str(), &actions, &attr, argv.data(), envp.data());
        if (e == 0 && child.running != nullptr)
            *child.running = pid;
        return e;
    });
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // posix_spawnp returns its error number instead of setting errno.
    if (spawned != 0) {
        result.not_started = std::strerror(spawned);
        return result;
    }
    // While this process held a write end of out or err, reading that pipe would never report its
    // end and the loop below would not finish.
    in.close_end(0);
    out.close_end(1);
    err.close_end(1);
    // POLLOUT promises only some room. A blocking write of a long input could stall here while the
    // child stalls on its own full output pipe.
    if (feed)
        fcntl(in.fd[1], F_SETFL, O_NONBLOCK);

    std::size_t fed = 0;
    bool out_open = take_output, err_open = true;
    if (feed && child.input.empty())
        in.close_end(1);
    char buffer[1 << 16];
    // Pending input does not keep the loop going: once the child has closed both outputs, what it
    // has not read is dropped.
    while (out_open || err_open) {
        pollfd fds[3];
        nfds_t n = 0;
        int out_at = -1, err_at = -1, in_at = -1;
        if (out_open) {
            fds[n] = {out.fd[0], POLLIN, 0};
            out_at = static_cast<int>(n++);
        }
        if (err_open) {
            fds[n] = {err.fd[0], POLLIN, 0};
            err_at = static_cast<int>(n++);
        }
        if (in.fd[1] >= 0) {
            fds[n] = {in.fd[1], POLLOUT, 0};
            in_at = static_cast<int>(n++);
        }
        if (poll(fds, n, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Any event counts, errors included: when the child has closed its input, the write fails
        // with EPIPE and the end is closed below.
        if (in_at >= 0 && fds[in_at].revents != 0) {
            const ssize_t w = write(in.fd[1], child.input.data() + fed, child.input.size() - fed);
            if (w > 0)
                fed += static_cast<std::size_t>(w);
            if ((w < 0 && errno != EAGAIN && errno != EINTR) || fed == child.input.size())
                in.close_end(1); // all fed, or the child has stopped reading
        }
        if (out_at >= 0 && fds[out_at].revents != 0) {
            const ssize_t r = read(out.fd[0], buffer, sizeof buffer);
            if (r > 0 && child.copy_output_to < 0)
                result.out.append(buffer, static_cast<std::size_t>(r));
            else if (r > 0 && result.write_error == 0 &&
                     !write_all(child.copy_output_to, buffer, static_cast<std::size_t>(r)))
                result.write_error = errno;
            if (r == 0 || (r < 0 && errno != EINTR))
                out_open = false;
            if (result.write_error != 0)
                break;
        }
        if (err_at >= 0 && fds[err_at].revents != 0) {
            const ssize_t r = read(err.fd[0], buffer, sizeof buffer);
            // Past the limit the text is still read and thrown away, since a full pipe would block
            // the child.
            if (r > 0 && result.err.size() < child.error_limit)
                result.err.append(buffer, static_cast<std::size_t>(r));
            if (r == 0 || (r < 0 && errno != EINTR))
                err_open = false;
        }
    }
    if (result.write_error != 0)
        kill(pid, SIGTERM);
    // A child still waiting for input now sees its end; otherwise wait4 could wait forever.
    in.close_end(1);
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child, where getrusage would add up all the children
    // waited for.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.wall_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (child.running != nullptr)
        with_stop_signals_blocked([&] { return *child.running = 0; });
    if (WIFEXITED(status))
        result.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    result.cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    // Linux counts ru_maxrss in kilobytes already.
    result.peak_kb = usage.ru_maxrss;
    return result;
}

} // namespace polygcd
