// The status line of long runs, through a pseudo-terminal: shown on a
// terminal, erased before the results, and never written to a pipe or file.
#include "run_process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <pty.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct TerminalRun {
    std::string terminal; // what the program wrote on its standard error
    std::string out;
    int exit_status = -1;
};

// Runs path with standard error on a pseudo-terminal, standard input from
// input and standard output to a file.
TerminalRun run_on_terminal(const std::string &path, const std::vector<std::string> &args,
                            const std::string &input, const ChildSetup &setup = {}) {
    char in_name[] = "/tmp/polygcd-pty-in-XXXXXX", out_name[] = "/tmp/polygcd-pty-out-XXXXXX";
    const int in = mkstemp(in_name), out = mkstemp(out_name);
    EXPECT_EQ(write(in, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    lseek(in, 0, SEEK_SET);
    std::vector<std::string> env = child_environment(setup);
    std::vector<char *> envp, argv;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> all = {path};
    all.insert(all.end(), args.begin(), args.end());
    for (std::string &a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        dup2(in, 0);
        dup2(out, 1);
        execve(path.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    TerminalRun r;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0)
            r.terminal.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break; // EIO: the program and its terminal are gone
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    close(in);
    close(out);
    r.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(out_name);
    std::remove(in_name);
    std::remove(out_name);
    return r;
}

// The status line is written over with a carriage return and erased with
// "erase to end of line"; once erased, nothing of it is left on the screen.
constexpr const char *erase = "\r\x1b[K";

TEST(Progress, SweepShowsRowsOnATerminalAndErasesThem) {
    const TerminalRun r =
        run_on_terminal(POLYGCD_SWEEP_BIN, {"--compare", "7", "1", "200", "1", "1"}, "");
    ASSERT_EQ(r.exit_status, 0) << r.terminal;
    EXPECT_NE(r.terminal.find("row 1 of 200, size 1"), std::string::npos) << r.terminal;
    EXPECT_NE(r.terminal.find(" elapsed"), std::string::npos);
    // The last thing on the terminal is the erasure; the table is whole.
    ASSERT_GE(r.terminal.size(), 4u);
    EXPECT_EQ(r.terminal.substr(r.terminal.size() - 4), erase);
    EXPECT_EQ(r.out.substr(0, 4), "{{1,");
    EXPECT_EQ(r.out.substr(r.out.size() - 5), "}, }\n");
}

TEST(Progress, AnErrorErasesTheLineFirst) {
    // Modulo 6, with this seed, the first row goes through and the second
    // needs an inverse that is not there.
    const TerminalRun r = run_on_terminal(
        POLYGCD_SWEEP_BIN, {"--seed", "8", "--compare", "6", "1", "300", "1", "1"}, "");
    EXPECT_EQ(r.exit_status, 1);
    const std::string message = "ZZ_p: division by non-invertible element";
    const std::size_t at = r.terminal.find(message);
    ASSERT_NE(at, std::string::npos) << r.terminal;
    ASSERT_NE(r.terminal.find("row 1 of 300"), std::string::npos) << r.terminal;
    EXPECT_EQ(r.terminal.substr(at - 4, 4), erase);
    EXPECT_EQ(r.out, "");
}

// A pair whose Euclidean sequence takes polygcd more than a second on the
// portable kernel.
std::string slow_input() {
    std::mt19937_64 rng(7);
    std::string s = "2147483647";
    for (int k = 0; k < 2; ++k) {
        s += " [";
        for (int i = 0; i < 25000; ++i)
            s += std::to_string(rng() % 2147483647) + " ";
        s += "1]";
    }
    return s;
}

TEST(Progress, PolygcdShowsEuklidsProgressOnlyOnATerminal) {
    const std::string input = slow_input();
    const ChildSetup scalar{{"POLYGCD_KERNEL=scalar"}, ""};
    const TerminalRun r = run_on_terminal(POLYGCD_BIN, {}, input, scalar);
    ASSERT_EQ(r.exit_status, 0) << r.terminal;
    EXPECT_NE(r.terminal.find("euklid: degree "), std::string::npos) << r.terminal;
    EXPECT_NE(r.terminal.find(" of 25000"), std::string::npos);
    EXPECT_EQ(r.terminal.substr(r.terminal.size() - 4), erase);

    // The same run with standard error to a file: nothing there, the same
    // two lines on standard output.
    const ProcessResult plain = run_process(POLYGCD_BIN, {}, input, scalar);
    EXPECT_EQ(plain.exit_status, 0);
    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(plain.out, r.out);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2);
}

} // namespace
