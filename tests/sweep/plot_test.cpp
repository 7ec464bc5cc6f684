// polygcd-sweep --plot as a black box: what it draws, and how it stands up to
// hostile names, a bad gnuplot set-up, a full disk and signals.
#include "support/emulator.h"
#include "support/patterns.h"
#include "support/run_process.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A fresh folder for one test, removed after it.
struct ScratchDir {
    std::string path;
    ScratchDir() {
        char templ[] = "/tmp/polygcd-plot-test-XXXXXX";
        path = mkdtemp(templ);
    }
    ~ScratchDir() { fs::remove_all(path); }
    std::string operator/(const std::string &name) const { return path + "/" + name; }
};

void write_file(const std::string &name, const std::string &text, bool executable = false) {
    std::ofstream(name) << text;
    if (executable)
        fs::permissions(name, fs::perms::owner_all);
}

// Counts the plotted points in gnuplot's SVG: each is a <use> of the point
// symbol, placed with a translate().
long points_in_svg(const std::string &svg) {
    long points = 0;
    const std::string use = "<use xlink:href='#gpPt";
    for (std::size_t at = svg.find(use); at != std::string::npos; at = svg.find(use, at + 1)) {
        const std::string tag = svg.substr(at, svg.find('>', at) - at);
        points += tag.find(" transform='translate(") != std::string::npos;
    }
    return points;
}

// Scratch files the plot may have left in a folder.
std::vector<std::string> leftovers(const std::string &dir) {
    std::vector<std::string> names;
    for (const auto &e : fs::recursive_directory_iterator(dir))
        if (e.path().filename().string().rfind(".polygcd-plot-", 0) == 0)
            names.push_back(e.path().string());
    return names;
}

const std::vector<std::string> three_rows = {"7", "1", "10", "4", "1"};

std::vector<std::string> plot_args(const std::string &file,
                                   const std::vector<std::string> &numbers = three_rows) {
    std::vector<std::string> args = {"--plot", file};
    args.insert(args.end(), numbers.begin(), numbers.end());
    return args;
}

TEST(SweepPlot, DrawsOnePointPerRow) {
    ScratchDir dir;
    const std::string svg = dir / "sweep.svg", png = dir / "sweep.png";
    ProcessResult r = run_process(POLYGCD_SWEEP_BIN, plot_args(svg), "");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(points_in_svg(slurp(svg)), 3);

    // One size, timed at zero, leaves gnuplot no range to draw in unless the
    // script makes one; it must still plot without a complaint.
    r = run_process(POLYGCD_SWEEP_BIN, plot_args(svg, {"7", "0", "0", "1", "0"}), "");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(points_in_svg(slurp(svg)), 1);

    r = run_process(POLYGCD_SWEEP_BIN, plot_args(png, {"7", "10", "50", "10", "1"}), "");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(slurp(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(leftovers(dir.path), std::vector<std::string>{});
}

TEST(SweepPlot, ACompareDrawsACurvePerComputationWithALegend) {
    ScratchDir dir;
    const std::string svg = dir / "compare.svg";
    for (const char *log : {"", "--log"}) {
        std::vector<std::string> args = {"--compare"};
        if (*log != '\0')
            args.push_back(log);
        for (const std::string &a : plot_args(svg, {"2147483647", "1000", "3000", "1000", "1"}))
            args.push_back(a);
        const ProcessResult r = run_process(POLYGCD_SWEEP_BIN, args, "");
        ASSERT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::string image = slurp(svg);
        // Three rows of three curves, and each curve's sample in the legend.
        EXPECT_EQ(points_in_svg(image), 3 * 3 + 3) << log;
        for (const char *name :
             {"NTL GCD on ZZ_pX", "NTL GCD as polygcd runs it (zz_pX)", "euklid, "})
            EXPECT_NE(image.find(name), std::string::npos) << name;
    }
}

// --bezout --compare: the extended Euclid's three curves, their legend and
// the title.
TEST(SweepPlot, TheExtendedEuclidsCurves) {
    ScratchDir dir;
    const std::string svg = dir / "bezout.svg";
    std::vector<std::string> args = {"--bezout", "--compare"};
    for (const std::string &a : plot_args(svg, {"2147483647", "1000", "3000", "1000", "1"}))
        args.push_back(a);
    const ProcessResult r = run_process(POLYGCD_SWEEP_BIN, args, "");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const std::string image = slurp(svg);
    EXPECT_EQ(points_in_svg(image), 3 * 3 + 3);
    for (const char *name : {"NTL XGCD on ZZ_pX", "NTL XGCD as polygcd runs it (zz_pX)",
                             "extended euklid, ", "polygcd's extended GCDs modulo"})
        EXPECT_NE(image.find(name), std::string::npos) << name;
}

// With --fit each curve has its fitted power law beside it, dashed, its
// exponent in the legend; OPAK > 1 draws each row's spread as error bars;
// a crossover the sweep found is marked at its size.
TEST(SweepPlot, AFitDrawsTheCurvesTheSpreadsAndTheCrossover) {
    ScratchDir dir;
    const std::string svg = dir / "fit.svg";
    std::vector<std::string> args = {"--compare", "--fit"};
    for (const std::string &a : plot_args(svg, {"2147483647", "1000", "5000", "2000", "2"}))
        args.push_back(a);
    const ProcessResult r = run_process(POLYGCD_SWEEP_BIN, args, "");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string image = slurp(svg);
    std::size_t fits = 0;
    for (std::size_t at = image.find("fit: size^"); at != std::string::npos;
         at = image.find("fit: size^", at + 1))
        ++fits;
    EXPECT_EQ(fits, 3u);
    EXPECT_NE(image.find("stroke-dasharray"), std::string::npos);
    // The points and their legend samples, as without --fit, and a bar,
    // centred on a dot, for each point.
    EXPECT_EQ(points_in_svg(image), 3 * 3 + 3 + 3 * 3);
    const std::smatch m = [&] {
        std::smatch found;
        std::regex_search(r.out, found, std::regex("# crossover: .* from size ([0-9]+) "));
        return found;
    }();
    if (!m.empty())
        EXPECT_NE(image.find("crossover " + m[1].str()), std::string::npos) << r.out;
    else
        EXPECT_EQ(image.find("crossover "), std::string::npos) << r.out;
}

// Names and settings that gnuplot would read as commands or expand, and a
// user's gnuplot set-up: none may reach it. Each case runs in a fresh folder
// that holds the folders its name needs; the image must land at the name,
// relative to that folder, and nothing else may happen.
struct HostileCase {
    const char *what;
    std::string plot_name;
    std::vector<std::string> folders;
    std::vector<std::string> env; // HOME=@ is the case's home folder
    std::string gnuplot_init;     // the home folder's .gnuplot
};

void PrintTo(const HostileCase &c, std::ostream *os) { *os << c.what; }

class SweepPlotHostile : public testing::TestWithParam<HostileCase> {};

TEST_P(SweepPlotHostile, DrawsExactlyTheNamedFile) {
    const HostileCase &c = GetParam();
    ScratchDir dir;
    const std::string home = dir / "home";
    fs::create_directory(home);
    for (const std::string &f : c.folders)
        fs::create_directory(dir / f);
    if (!c.gnuplot_init.empty())
        write_file(home + "/.gnuplot", c.gnuplot_init);
    ChildSetup setup{{"HOME=" + home}, dir.path};
    for (const std::string &e : c.env)
        setup.env.push_back(e);

    const ProcessResult r = run_process(POLYGCD_SWEEP_BIN, plot_args(c.plot_name), "", setup);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(points_in_svg(slurp(dir / c.plot_name)), 3);
    // Nothing beside the image: no file a command made, no image elsewhere.
    std::vector<std::string> files;
    for (const auto &e : fs::recursive_directory_iterator(dir.path))
        if (e.is_regular_file() && e.path().filename() != ".gnuplot")
            files.push_back(fs::relative(e.path(), dir.path).string());
    EXPECT_EQ(files, std::vector<std::string>{c.plot_name});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SweepPlotHostile,
    testing::Values(
        HostileCase{"a pipe to a command", "|touch PWNED;: /a.svg", {"|touch PWNED;: "}, {}, ""},
        HostileCase{"a command as input", "<touch PWNED;: /a.svg", {"<touch PWNED;: "}, {}, ""},
        HostileCase{"a home folder", "~/t.svg", {"~"}, {}, ""},
        HostileCase{
            "quotes and a system call", "a'b\"; system(\"touch PWNED\"); \".svg", {}, {}, ""},
        HostileCase{"a TMPDIR that runs a command", "a.svg", {}, {"TMPDIR=<touch PWNED;: "}, ""},
        HostileCase{"a set-up that fails", "a.svg", {}, {}, "set terminal nonesuch\nplot x\n"},
        HostileCase{"a set-up that complains", "a.svg", {}, {}, "print undefined_thing\n"},
        HostileCase{
            "no locale at all", "a.svg", {}, {"LANG", "LC_ALL", "LC_CTYPE", "LANGUAGE"}, ""}));

TEST(SweepPlot, AnEmptyOrMultiLineNameIsABadArgument) {
    ProcessResult r = run_process(POLYGCD_SWEEP_BIN, plot_args(""), "");
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.err, "polygcd-sweep: --plot needs a file name\n");
    r = run_process(POLYGCD_SWEEP_BIN, plot_args("a\nb\x1b.pdf"), "");
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.err, "polygcd-sweep: the --plot file must end in .svg or .png: a\\nb\\x1b.pdf\n");
}

// A failed plot leaves the target as it was and no scratch file.
struct FailedPlot {
    const char *what;
    std::string script;  // a stand-in for gnuplot; "none" for no gnuplot on PATH
    std::string limit;   // a file-size limit in blocks, when not empty
    std::string message; // after "polygcd-sweep: "; @ is the target
};

void PrintTo(const FailedPlot &c, std::ostream *os) { *os << c.what; }

class SweepPlotFailure : public testing::TestWithParam<FailedPlot> {};

TEST_P(SweepPlotFailure, LeavesTheTargetAsItWas) {
    const FailedPlot &c = GetParam();
    ScratchDir dir;
    const std::string target = dir / "plot.svg";
    write_file(target, "the old plot");
    ChildSetup setup;
    if (!c.script.empty()) {
        fs::create_directory(dir / "bin");
        if (c.script != "none")
            write_file(dir / "bin/gnuplot", c.script, true);
        setup.env.push_back("PATH=" + (dir / "bin") + (c.script == "none" ? "" : ":/usr/bin:/bin"));
    }
    std::string command = "exec \"$0\" \"$@\"";
    if (!c.limit.empty())
        command = "ulimit -f " + c.limit + "; trap '' XFSZ; " + command;
    std::vector<std::string> args = {"-c", command, POLYGCD_SWEEP_BIN};
    for (const std::string &a : plot_args(target))
        args.push_back(a);
    const ProcessResult r = run_process("/bin/sh", args, "", setup);

    std::string message = c.message;
    if (const std::size_t at = message.find('@'); at != std::string::npos)
        message.replace(at, 1, target);
    // qemu-aarch64 starts a child by fork and exec, so a missing program is
    // seen as a child that exits with status 127, not as the spawn's ENOENT.
    if (emulated && c.script == "none")
        message = "gnuplot failed: exit status 127";
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, "polygcd-sweep: " + message + "\n");
    EXPECT_EQ(slurp(target), "the old plot");
    EXPECT_EQ(leftovers(dir.path), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SweepPlotFailure,
    testing::Values(
        // RLIMIT_FSIZE with SIGXFSZ ignored: every write past the limit fails,
        // as on a full disk.
        FailedPlot{"a full disk", "", "8", "cannot write @: File too large"},
        FailedPlot{"gnuplot complains and fails",
                   "#!/bin/sh\ncat >/dev/null\necho >&2\necho '         line 3: oops ' >&2\n"
                   "echo second line >&2\nexit 1\n",
                   "", "gnuplot failed: line 3: oops"},
        // gnuplot's warnings, and their details, may come before its error.
        FailedPlot{"gnuplot warns, then fails",
                   "#!/bin/sh\ncat >/dev/null\n"
                   "echo '         line 0: warning: could not confirm linked axis' >&2\n"
                   "echo '   x axis min/max  -10  10' >&2\n"
                   "echo '         line 2: x range must be greater than 0 for log scale' >&2\n"
                   "exit 1\n",
                   "", "gnuplot failed: line 2: x range must be greater than 0 for log scale"},
        FailedPlot{"gnuplot writes nothing", "#!/bin/sh\ncat >/dev/null\n", "",
                   "gnuplot failed: it wrote no image"},
        FailedPlot{"gnuplot is not there", "none", "",
                   "cannot run gnuplot: No such file or directory"}));

// A signal ignored when the sweep starts (nohup, a background job) stays
// ignored while it plots, and in gnuplot: a stand-in that sends SIGHUP to
// the sweep and to itself must still see its image through.
TEST(SweepPlot, ASignalIgnoredAtTheStartStaysIgnored) {
    if (emulated)
        GTEST_SKIP() << "qemu-aarch64 handles every signal of its own process, so a program it "
                        "starts sees none ignored";
    ScratchDir dir;
    fs::create_directory(dir / "bin");
    write_file(dir / "bin/gnuplot",
               "#!/bin/sh\ncat >/dev/null\nkill -HUP $PPID $$\necho '<svg>stand-in</svg>'\n", true);
    ChildSetup setup{{"PATH=" + (dir / "bin") + ":/usr/bin:/bin"}, ""};
    std::vector<std::string> args = {"-c", "trap '' HUP; exec \"$0\" \"$@\"", POLYGCD_SWEEP_BIN};
    for (const std::string &a : plot_args(dir / "plot.svg"))
        args.push_back(a);
    const ProcessResult r = run_process("/bin/sh", args, "", setup);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(slurp(dir / "plot.svg"), "<svg>stand-in</svg>\n");
    EXPECT_EQ(leftovers(dir.path), std::vector<std::string>{});
}

// The real gnuplot on logarithmic axes whose first size is 0: that row
// cannot be shown, the others are.
TEST(SweepPlot, ALogPlotLeavesSizeZeroOut) {
    ScratchDir dir;
    const std::string svg = dir / "log.svg";
    const ProcessResult r =
        run_process(POLYGCD_SWEEP_BIN, plot_args(svg, {"--log", "7", "0", "8", "4", "1"}), "");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(points_in_svg(slurp(svg)), 2);
}

// The tick labels of an SVG, in order.
std::vector<std::string> tick_labels(const std::string &svg) {
    std::vector<std::string> labels;
    const std::string open = "<text> ";
    for (std::size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
        const std::size_t end = svg.find('<', at + open.size());
        labels.push_back(svg.substr(at + open.size(), end - at - open.size()));
    }
    return labels;
}

// A logarithmic size axis over less than a decade has a tick to read at
// each size, as over several decades it has 1, 2 and 5 times each power of
// ten (gnuplot alone labelled 1000..4000 with 1000 only).
TEST(SweepPlot, ALogAxisHasTicksToRead) {
    ScratchDir dir;
    const std::string narrow = dir / "narrow.svg", wide = dir / "wide.svg";
    ASSERT_EQ(run_process(POLYGCD_SWEEP_BIN,
                          plot_args(narrow, {"--log", "7", "1000", "4000", "1000", "1"}), "")
                  .exit_status,
              0);
    ASSERT_EQ(run_process(POLYGCD_SWEEP_BIN,
                          plot_args(wide, {"--log", "7", "10", "5000", "990", "1"}), "")
                  .exit_status,
              0);
    const auto has = [](const std::vector<std::string> &labels, const std::string &tick) {
        return std::find(labels.begin(), labels.end(), tick) != labels.end();
    };
    const std::vector<std::string> n = tick_labels(slurp(narrow)), w = tick_labels(slurp(wide));
    for (const char *tick : {"1000", "2000", "3000", "4000"})
        EXPECT_TRUE(has(n, tick)) << tick;
    for (const char *tick :
         {"10", "20", "50", "100", "200", "500", "1000", "2000", "5000"}) // 8 to 6200 shown
        EXPECT_TRUE(has(w, tick)) << tick;
    EXPECT_FALSE(has(w, "3000"));
}

// A stand-in gnuplot that never finishes; a signal meanwhile must stop it,
// remove the scratch image and end the sweep as that signal does.
class SweepPlotSignal : public testing::TestWithParam<int> {};

TEST_P(SweepPlotSignal, StopsGnuplotAndLeavesNothing) {
    const int sig = GetParam();
    ScratchDir dir;
    fs::create_directory(dir / "bin");
    const std::string pid_file = dir / "gnuplot.pid";
    write_file(dir / "bin/gnuplot", "#!/bin/sh\necho $$ > '" + pid_file + "'\nexec sleep 60\n",
               true);
    ChildSetup setup{{"PATH=" + (dir / "bin") + ":/usr/bin:/bin"}, ""};
    std::vector<std::string> env = child_environment(setup);
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {POLYGCD_SWEEP_BIN};
    for (const std::string &a : plot_args(dir / "plot.svg"))
        args.push_back(a);
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t sweep = 0;
    ASSERT_EQ(posix_spawn(&sweep, POLYGCD_SWEEP_BIN, &actions, nullptr, argv.data(), envp.data()),
              0);
    posix_spawn_file_actions_destroy(&actions);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (slurp(pid_file).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const pid_t gnuplot = std::atoi(slurp(pid_file).c_str());
    ASSERT_GT(gnuplot, 0);
    EXPECT_EQ(leftovers(dir.path).size(), 1u); // the scratch image, while it runs

    kill(sweep, sig);
    int status = 0;
    waitpid(sweep, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(leftovers(dir.path), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(dir / "plot.svg"));
    // The stand-in is gone too (reaped by whoever adopted it).
    bool gone = false;
    while (!gone && std::chrono::steady_clock::now() < deadline) {
        gone = kill(gnuplot, 0) != 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone);
    if (!gone)
        kill(gnuplot, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Signals, SweepPlotSignal, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int> &i) {
                             return std::string(sigabbrev_np(i.param));
                         });

} // namespace
