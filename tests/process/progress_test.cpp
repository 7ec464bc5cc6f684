// The status line of long runs, through a pseudo-terminal: shown on a
// terminal, cut to its width, erased before the results and when a signal
// ends the run, and never written to a pipe or file.
#include "process/progress.h"
#include "support/run_process.h"

#include <NTL/ZZ_pX.h>
#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <sstream>
#include <thread>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <pty.h>
#include <random>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct TerminalRun {
    std::string terminal; // what the program wrote on its standard error
    std::string out;
    int exit_status = -1; // when it exited
    int signal = 0;       // the signal that ended it, if one did
};

// How a run on a terminal is set up: the child's environment, the terminal's
// width (0: none set, as with a serial line), and a hook that sees what is
// on the terminal so far and may act on the running program.
struct TerminalSetup {
    ChildSetup child;
    unsigned short columns = 0;
    std::function<void(const std::string &terminal, pid_t pid)> watch;
    bool output_on_terminal = false; // standard output there too, as in a shell
};

// Runs path with standard error on a pseudo-terminal, standard input from
// input and standard output to a file.
TerminalRun run_on_terminal(const std::string &path, const std::vector<std::string> &args,
                            const std::string &input, const TerminalSetup &setup = {}) {
    char in_name[] = "/tmp/polygcd-pty-in-XXXXXX", out_name[] = "/tmp/polygcd-pty-out-XXXXXX";
    const int in = mkstemp(in_name), out = mkstemp(out_name);
    EXPECT_EQ(write(in, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    lseek(in, 0, SEEK_SET);
    std::vector<std::string> env = child_environment(setup.child);
    std::vector<char *> envp, argv;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> all = {path};
    all.insert(all.end(), args.begin(), args.end());
    for (std::string &a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    winsize size = {};
    size.ws_row = 24;
    size.ws_col = setup.columns;
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        dup2(in, 0);
        if (!setup.output_on_terminal)
            dup2(out, 1);
        execve(path.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // The terminal's other end stays open here too: where the program's
    // closing made it hang up, what the program wrote last could still be
    // on its way through the terminal's buffers, and a read then lost it.
    // Once the program has ended, what is left is read until a quiet spell.
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    TerminalRun r;
    char buffer[4096];
    int status = 0;
    bool ended = false;
    for (;;) {
        pollfd ready{master, POLLIN, 0};
        const int polled = poll(&ready, 1, ended ? 200 : 50);
        if (polled > 0) {
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0) {
                r.terminal.append(buffer, static_cast<std::size_t>(n));
                if (setup.watch)
                    setup.watch(r.terminal, pid);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            break; // EIO: the terminal is gone
        }
        if (polled < 0 && errno == EINTR)
            continue;
        if (ended)
            break;
        ended = waitpid(pid, &status, WNOHANG) == pid;
    }
    if (!ended)
        waitpid(pid, &status, 0);
    if (slave >= 0)
        close(slave);
    close(master);
    close(in);
    close(out);
    r.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    r.out = slurp(out_name);
    std::remove(in_name);
    std::remove(out_name);
    return r;
}

// The status line shows at once, with a guess at the time left from the
// first row: nothing the tests see waits on the machine's speed.
const std::string no_delay = "POLYGCD_PROGRESS_DELAY=0";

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

// A random pair of 3000 coefficients modulo 2^31 - 1.
std::string random_input() {
    std::mt19937_64 rng(7);
    std::string s = "2147483647";
    for (int k = 0; k < 2; ++k) {
        s += " [";
        for (int i = 0; i < 3000; ++i)
            s += std::to_string(rng() % 2147483647) + " ";
        s += "1]";
    }
    return s;
}

TEST(Progress, PolygcdShowsEuklidsProgressOnlyOnATerminal) {
    const std::string input = random_input();
    const TerminalRun r = run_on_terminal(POLYGCD_BIN, {}, input, {{{no_delay}, ""}, 0, {}});
    ASSERT_EQ(r.exit_status, 0) << r.terminal;
    EXPECT_NE(r.terminal.find("euklid: degree 3000 of 3000"), std::string::npos) << r.terminal;
    EXPECT_EQ(r.terminal.substr(r.terminal.size() - 4), erase);

    // The same run with standard error to a file: nothing there, the same
    // two lines on standard output.
    const ProcessResult plain = run_process(POLYGCD_BIN, {}, input, {{no_delay}, ""});
    EXPECT_EQ(plain.exit_status, 0);
    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(plain.out, r.out);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2);
}

// With the results on the same terminal, as in a shell, and both lines
// computed at once: the status line is erased before each result line and
// never drawn inside one, though euklid's thread goes on reporting while the
// first is written. The terminal is read slowly, so that writing the first
// line takes longer than the status line's quarter of a second between
// updates; the result is the same bytes as on one thread.
TEST(Progress, NeverInsideAResultLine) {
    NTL::ZZ_p::init(NTL::conv<NTL::ZZ>(2147483647L));
    NTL::SetSeed(NTL::conv<NTL::ZZ>(24L));
    // A common factor of degree 20000 (a long first line), times cofactors
    // that keep euklid busy meanwhile.
    const NTL::ZZ_pX g = NTL::random_ZZ_pX(20001);
    std::ostringstream input;
    input << "2147483647 " << g * NTL::random_ZZ_pX(6000) << " " << g * NTL::random_ZZ_pX(5999);
    // The portable kernel, so that euklid outlasts the writing of line 1.
    TerminalSetup setup{{{no_delay, "POLYGCD_KERNEL=scalar"}, ""}, 0, {}, true};
    setup.watch = [](const std::string &, pid_t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    const TerminalRun r = run_on_terminal(POLYGCD_BIN, {"--threads", "2"}, input.str(), setup);
    ASSERT_EQ(r.exit_status, 0) << r.terminal.substr(0, 200);
    // The first "[" that is no part of an erasure ("\x1b[K").
    std::size_t first = r.terminal.find('[');
    while (first != std::string::npos && first > 0 && r.terminal[first - 1] == '\x1b')
        first = r.terminal.find('[', first + 1);
    ASSERT_NE(first, std::string::npos);
    const std::size_t end = r.terminal.find("]\r\n", first);
    ASSERT_NE(end, std::string::npos);
    const std::string line = r.terminal.substr(first, end - first);
    EXPECT_EQ(line.find('\x1b'), std::string::npos) << "a status line inside the first result";
    EXPECT_EQ(line.find("euklid"), std::string::npos);
    EXPECT_NE(r.terminal.find("euklid: degree"), std::string::npos) << "no status line at all";

    const ProcessResult one = run_process(POLYGCD_BIN, {"--threads", "1"}, input.str());
    std::string shown = r.terminal.substr(first);
    // The terminal ends each line with "\r\n", and may show the status line
    // again between the two results.
    std::string results;
    for (std::size_t at = 0; at < shown.size();) {
        const std::size_t next = shown.find("\r\n", at);
        std::string part = shown.substr(at, next == std::string::npos ? next : next - at);
        const std::size_t erased = part.rfind("\x1b[K");
        if (erased != std::string::npos)
            part = part.substr(erased + 3);
        if (!part.empty())
            results += part + "\n";
        if (next == std::string::npos)
            break;
        at = next + 2;
    }
    EXPECT_TRUE(results == one.out) << "the results are not those of one thread";
}

// The status lines on the terminal: the text between each "\r" and the
// erasure that follows it.
std::vector<std::string> status_lines(const std::string &terminal) {
    std::vector<std::string> lines;
    for (std::size_t at = terminal.find('\r'); at != std::string::npos;
         at = terminal.find('\r', at + 1)) {
        const std::size_t end = terminal.find("\x1b[K", at);
        if (end != std::string::npos && end > at + 1)
            lines.push_back(terminal.substr(at + 1, end - at - 1));
    }
    return lines;
}

// A sweep that would run for ever: sizes 0 to 2^57 - 1. It is stopped, or
// signalled, as soon as its first status line is on the terminal.
const std::vector<std::string> endless_sweep = {"7", "0", "144115188075855871", "1", "1"};

TEST(Progress, TheLineIsCutToTheTerminalsWidth) {
    const auto stop_at_first_row = [](const std::string &terminal, pid_t pid) {
        if (terminal.find("row 1 of") != std::string::npos)
            kill(pid, SIGTERM);
    };
    const TerminalRun r = run_on_terminal(POLYGCD_SWEEP_BIN, endless_sweep, "",
                                          {{{no_delay}, ""}, 30, stop_at_first_row});
    const std::vector<std::string> lines = status_lines(r.terminal);
    ASSERT_FALSE(lines.empty()) << r.terminal;
    for (const std::string &line : lines)
        EXPECT_LE(line.size(), 29u) << line;
    EXPECT_EQ(lines[0], "row 1 of 144115188075855872, ");
}

// SIGINT or SIGTERM on a terminal: the status line is erased, then the
// program ends by the signal, as it would have. The guess at the time left,
// a number far past a long, is left out rather than overflowing.
// What the status line wrote, and whether it was marked as shown while it
// was written.
std::vector<std::pair<std::string, bool>> status_writes;
void record_status(const std::string &bytes) {
    status_writes.emplace_back(bytes, polygcd::status_line_shown());
}

// The line is marked as shown before it is written, and unmarked only once
// its erasure is: a stop signal that comes as soon as it appears finds it
// marked, and erases it (a line marked after it was written could stay on
// the terminal after the program ended).
TEST(Progress, MarkedAsShownWhileItIsOnTheTerminal) {
    polygcd::send_status_to(record_status);
    polygcd::show_progress("row 1 of 2");
    polygcd::clear_progress();
    polygcd::send_status_to(nullptr);
    ASSERT_EQ(status_writes.size(), 2u);
    EXPECT_EQ(status_writes[0].first, "\rrow 1 of 2\x1b[K");
    EXPECT_TRUE(status_writes[0].second) << "written before it was marked";
    EXPECT_EQ(status_writes[1].first, erase);
    EXPECT_TRUE(status_writes[1].second);
    EXPECT_FALSE(polygcd::status_line_shown());
}

// A terminal that does not say its width is taken as 80 columns wide.
TEST(Progress, AnUnknownWidthIsEighty) {
    EXPECT_EQ(polygcd::status_line_width(0), 79u);
    EXPECT_EQ(polygcd::status_line_width(30), 29u);
    EXPECT_EQ(polygcd::status_line_width(200), 199u);
}

class ProgressSignal : public testing::TestWithParam<int> {};

TEST_P(ProgressSignal, ErasesTheLineThenEndsByTheSignal) {
    const int sig = GetParam();
    const TerminalRun r =
        run_on_terminal(POLYGCD_SWEEP_BIN, endless_sweep, "",
                        {{{no_delay}, ""}, 200, [sig](const std::string &terminal, pid_t pid) {
                             if (terminal.find(" elapsed") != std::string::npos)
                                 kill(pid, sig);
                         }});
    EXPECT_EQ(r.signal, sig) << r.terminal;
    ASSERT_NE(r.terminal.find("row 1 of 144115188075855872, size 0, 0 s elapsed"),
              std::string::npos)
        << r.terminal;
    EXPECT_EQ(r.terminal.find(" left"), std::string::npos) << r.terminal;
    ASSERT_GE(r.terminal.size(), 4u);
    EXPECT_EQ(r.terminal.substr(r.terminal.size() - 4), erase);
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgressSignal, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int> &i) {
                             return std::string(sigabbrev_np(i.param));
                         });

TEST(Progress, DurationsReadAsAPersonWouldSayThem) {
    const std::pair<double, const char *> cases[] = {{0, "0 s"},
                                                     {0.4, "0 s"},
                                                     {59.4, "59 s"},
                                                     {59.6, "1 min 0 s"},
                                                     {3599, "59 min 59 s"},
                                                     {3600, "1 h 0 min"},
                                                     {90061, "25 h 1 min"},
                                                     {-3, "0 s"},
                                                     {3.6e9, "1000000 h 0 min"},
                                                     {3.7e9, "over 1000000 h"},
                                                     {1e300, "over 1000000 h"}};
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(polygcd::duration_text(seconds), text) << seconds;
}

} // namespace
