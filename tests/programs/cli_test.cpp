// polygcd as a black box: standard input in; standard output, standard error
// and exit status out.
#include "kernels/multiword/kernel.h"
#include "kernels/word/kernel.h"
#include "support/emulator.h"
#include "support/membuf.h"
#include "support/printable.h"
#include "support/run_process.h"
#include "text/polytext.h"

#include <NTL/ZZ_pX.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace NTL;
using namespace polygcd;

namespace {

struct Case {
    const char *input;
    const char *out;
    const char *err;
    int status;
};

void PrintTo(const Case &c, std::ostream *os) { *os << printable(c.input); }

class Cli : public testing::TestWithParam<Case> {};

// The same bytes and the same errors, in the same order, whatever the
// number of threads: the default, one (the sequential run), two, and more
// than this machine has cores.
TEST_P(Cli, PrintsExactlyWhatIsExpected) {
    const Case &c = GetParam();
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
             {}, {"--threads", "1"}, {"--threads", "2"}, {"--threads", "7"}}) {
        SCOPED_TRACE(args.empty() ? "default threads" : "--threads " + args[1]);
        const ProcessResult r = run_process(POLYGCD_BIN, args, c.input);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.exit_status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

constexpr const char *zero_p = "ZZ_pContext: p must be > 1\n";
constexpr const char *non_invertible = "ZZ_p: division by non-invertible element\n";

INSTANTIATE_TEST_SUITE_P(
    Examples, Cli,
    testing::Values(Case{"7 [1 2 1] [1 1]", "[1 1]\n[1 1]\n", "", 0},
                    Case{"7 [2 2] [4 4]", "[1 1]\n[4 4]\n", "", 0},
                    Case{"7 [] [3 6]", "[4 1]\n[3 6]\n", "", 0}, Case{"7 [] []", "[]\n[]\n", "", 0},
                    Case{"5 [7 -1] [1]", "[1]\n[1]\n", "", 0},
                    Case{"7 [1 2 0 0] [1 2]", "[4 1]\n[1 2]\n", "", 0},
                    Case{"7 [1-2] [1 1]", "[1]\n[3]\n", "", 0},
                    Case{"7 [1 2 1] [1 1] trailing text is never read (", "[1 1]\n[1 1]\n", "", 0},
                    Case{"\t7\n[1\v2\f1]\r[ 1 1 ]\n", "[1 1]\n[1 1]\n", "", 0},
                    Case{"2147483647 [1 1] [1 1]", "[1 1]\n[1 1]\n", "", 0},
                    // The largest 64-bit modulus; -1 reduces to p - 1 without overflow.
                    Case{"9223372036854775807 [1 1] [-1 1]", "[1]\n[2]\n", "", 0},
                    Case{"9223372036854775807 [9223372036854775808] [-9223372036854775808 0]",
                         "[1]\n[9223372036854775806]\n", "", 0},
                    // 10^32 + 1 = 3 mod 7.
                    Case{"7 [100000000000000000000000000000001] [1 1]", "[1]\n[3]\n", "", 0},
                    // Moduli wider than a word: 2^63 + 29, 2^127 - 1 (its
                    // leading zeros read as a stream reads them), and 2^64,
                    // even, on the library's big-integer loop.
                    Case{"9223372036854775837 [1 2 1] [1 1]", "[1 1]\n[1 1]\n", "", 0},
                    Case{"+000170141183460469231731687303715884105727 [2 2] [4 4]",
                         "[1 1]\n[4 4]\n", "", 0},
                    Case{"170141183460469231731687303715884105727 "
                         "[-1 170141183460469231731687303715884105728] [3]",
                         "[1]\n[3]\n", "", 0},
                    Case{"18446744073709551616 [1 2 1] [1 1]", "[1 1]\n[1 1]\n", "", 0}));

INSTANTIATE_TEST_SUITE_P(
    Failures, Cli,
    testing::Values(
        Case{"1 [1] [1]", "", zero_p, 1}, Case{"0 [1] [1]", "", zero_p, 1},
        Case{"-7 [1] [1]", "", zero_p, 1}, Case{"7 (1 2) [1]", "", "bad vector input\n", 1},
        Case{"7 [1, 2] [1]", "", "bad ZZ input\n", 1},
        Case{"7 [1 +2] [1]", "", "bad ZZ input\n", 1},
        Case{"7 [1 2] [1 x]", "",
             "bad ZZ input\npolygcd: for polynomials written as x^4 - 1, use -x (see --help)\n", 1},
        Case{"7 [1 2", "", "bad vector input\n", 1},
        Case{"7 [1 2] [1", "", "bad vector input\n", 1}, Case{"7", "", "bad vector input\n", 1},
        Case{"7 [1 2]", "", "bad vector input\n", 1},
        Case{"6 [1 1] [1 2]", "[1]\n", non_invertible, 1},
        Case{"6 [1 2] [1 1]", "", non_invertible, 1},
        // Both fail: the library's message alone.
        Case{"6 [0 1] [2 0 2]", "", non_invertible, 1},
        // The same with 2^64 (even) and
        // 2^64 + 1 = 274177 * 67280421310721.
        Case{"18446744073709551616 [1 1] [1 2]", "[1]\n", non_invertible, 1},
        Case{"18446744073709551616 [1 2] [1 1]", "", non_invertible, 1},
        Case{"18446744073709551617 [1 1] [1 274177]", "[1]\n", non_invertible, 1},
        Case{"18446744073709551617 [1 274177] [1 1]", "", non_invertible, 1},
        Case{"-1234567890123456789012345678901234567890 [1] [1]", "", zero_p, 1},
        Case{"9223372036854775837 [1] [1 2", "", "bad vector input\n", 1},
        Case{"9223372036854775837 [1 +2] [1]", "", "bad ZZ input\n", 1}));

// A modulus that cannot be read used to leave p undefined; one of any
// length is read.
INSTANTIATE_TEST_SUITE_P(
    BadModulus, Cli,
    testing::Values(
        Case{"", "", "bad modulus input\n", 1}, Case{"seven [1] [1]", "", "bad modulus input\n", 1},
        Case{"[1] [1]", "", "bad modulus input\n", 1},
        Case{"- 7 [1] [1]", "", "bad modulus input\n", 1},
        Case{"+-7 [1] [1]", "", "bad modulus input\n", 1},
        // As a stream reads a long: the integer at the start.
        Case{"7x [1] [1]", "",
             "bad vector input\npolygcd: for polynomials written as x^4 - 1, use -x (see --help)\n",
             1},
        Case{"7.5 [1] [1]", "", "bad vector input\n", 1}, Case{"0x7 [1] [1]", "", zero_p, 1},
        Case{"-9223372036854775809 [1] [1]", "", zero_p, 1}));

// The command line: options, and the input named as a FILE operand.
struct ArgsCase {
    const char *what;
    std::vector<std::string> args; // @ is a file holding "7 [2 2] [4 4]"
    int status;
    std::string out; // a prefix of standard output when it ends in "..."
    std::string err;
};

void PrintTo(const ArgsCase &c, std::ostream *os) { *os << c.what; }

class CliArguments : public testing::TestWithParam<ArgsCase> {};

TEST_P(CliArguments, FollowTheConventionsOfAFilter) {
    const ArgsCase &c = GetParam();
    char name[] = "/tmp/polygcd-args-XXXXXX";
    close(mkstemp(name));
    std::ofstream(name) << "7 [2 2] [4 4]";
    std::vector<std::string> args = c.args;
    for (std::string &a : args)
        if (a == "@")
            a = name;
    // Standard input holds another problem, so reading it shows in the result.
    const ProcessResult r = run_process(POLYGCD_BIN, args, "7 [1 2 1] [1 1]");
    std::remove(name);
    EXPECT_EQ(r.exit_status, c.status);
    if (c.out.size() > 3 && c.out.compare(c.out.size() - 3, 3, "...") == 0)
        EXPECT_EQ(r.out.substr(0, c.out.size() - 3), c.out.substr(0, c.out.size() - 3)) << r.out;
    else
        EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliArguments,
    testing::Values(
        ArgsCase{"a file", {"@"}, 0, "[1 1]\n[4 4]\n", ""},
        ArgsCase{"a dash", {"-"}, 0, "[1 1]\n[1 1]\n", ""},
        ArgsCase{"a file after --", {"--", "@"}, 0, "[1 1]\n[4 4]\n", ""},
        ArgsCase{"help",
                 {"--help"},
                 0,
                 "usage: polygcd [--threads N] [--bezout] [--steps] [--centered] [--batch]\n...",
                 ""},
        ArgsCase{"help before a file",
                 {"-h", "@"},
                 0,
                 "usage: polygcd [--threads N] [--bezout] [--steps] [--centered] [--batch]\n...",
                 ""},
        ArgsCase{"version",
                 {"--version"},
                 0,
                 std::string("polygcd ") + POLYGCD_VERSION + "\nNTL ...",
                 ""},
        ArgsCase{"an unknown option",
                 {"--frobnicate"},
                 2,
                 "",
                 "polygcd: unknown option --frobnicate (see --help)\n"},
        ArgsCase{
            "two files", {"@", "@"}, 2, "", "polygcd: expected FILE, or P F G; got 2 operands\n"},
        ArgsCase{"four operands",
                 {"7", "[1]", "[1]", "[1]"},
                 2,
                 "",
                 "polygcd: expected FILE, or P F G; got 4 operands\n"},
        ArgsCase{"operands and --batch",
                 {"--batch", "7", "[1]", "[1]"},
                 2,
                 "",
                 "polygcd: --batch reads FILE or standard input, not P F G\n"},
        ArgsCase{"threads and a file", {"--threads", "3", "@"}, 0, "[1 1]\n[4 4]\n", ""},
        ArgsCase{"no threads",
                 {"--threads", "0"},
                 2,
                 "",
                 "polygcd: --threads needs a whole number of at least 1: '0'\n"},
        ArgsCase{"threads that are not a number",
                 {"--threads", "2x", "@"},
                 2,
                 "",
                 "polygcd: --threads needs a whole number of at least 1: '2x'\n"},
        ArgsCase{
            "threads without a value", {"--threads"}, 2, "", "polygcd: --threads needs a value\n"},
        ArgsCase{"too many threads",
                 {"--threads", "257"},
                 2,
                 "",
                 "polygcd: --threads must be at most 256: 257\n"},
        // A value is judged by its number, not by its length.
        ArgsCase{"far too many threads",
                 {"--threads", "9999999999"},
                 2,
                 "",
                 "polygcd: --threads must be at most 256: 9999999999\n"},
        ArgsCase{"threads past a long",
                 {"--threads", "99999999999999999999"},
                 2,
                 "",
                 "polygcd: --threads must be at most 256: 99999999999999999999\n"},
        ArgsCase{"threads with leading zeros",
                 {"--threads", "0000000001", "@"},
                 0,
                 "[1 1]\n[4 4]\n",
                 ""},
        ArgsCase{"threads with a sign",
                 {"--threads", "+2"},
                 2,
                 "",
                 "polygcd: --threads needs a whole number of at least 1: '+2'\n"},
        // The --option=value form, as users type it from habit.
        ArgsCase{"threads=N", {"--threads=2", "@"}, 0, "[1 1]\n[4 4]\n", ""},
        ArgsCase{"threads= without a number",
                 {"--threads="},
                 2,
                 "",
                 "polygcd: --threads needs a whole number of at least 1: ''\n"},
        ArgsCase{"a value for an option that takes none",
                 {"--help=yes"},
                 2,
                 "",
                 "polygcd: unknown option --help=yes (see --help)\n"},
        ArgsCase{"a missing file",
                 {"/nonexistent/input"},
                 1,
                 "",
                 "cannot open /nonexistent/input: No such file or directory\n"},
        ArgsCase{"a folder", {"/"}, 1, "", "error reading /: Is a directory\n"},
        ArgsCase{"a name with a newline",
                 {"no\nsuch"},
                 1,
                 "",
                 "cannot open no\\nsuch: No such file or directory\n"}));

TEST(CliArguments, HelpAndVersionThatCannotBeWrittenFail) {
    for (const char *option : {"--help", "--version"}) {
        const ProcessResult r = run_process(
            "/bin/sh", {"-c", std::string("exec \"$0\" ") + option + " >/dev/full", POLYGCD_BIN},
            "");
        EXPECT_EQ(r.exit_status, 1) << option;
        EXPECT_EQ(r.err, "error writing standard output\n") << option;
    }
}

// POLYGCD_KERNEL names a kernel this processor runs, or the run ends at once.
TEST(CliKernel, AKernelThatCannotRunIsRefused) {
    std::vector<std::string> names;
    for (const Kernel *k : built_kernels())
        names.emplace_back(k->name);
    for (const MultiwordKernel *k : built_multiword_kernels())
        if (std::find(names.begin(), names.end(), k->name) == names.end())
            names.emplace_back(k->name);
    std::string built;
    for (const std::string &name : names)
        built += (built.empty() ? "" : ", ") + name;
    ProcessResult r =
        run_process(POLYGCD_BIN, {}, "7 [1 2 1] [1 1]", {{"POLYGCD_KERNEL=avx2\n"}, ""});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "POLYGCD_KERNEL: unknown kernel 'avx2\\n' (built: " + built + ")\n");
    const std::vector<const MultiwordKernel *> multiword = runnable_multiword_kernels();
    for (const std::string &name : names) {
        // The worked example at a word modulus and at 2^127 - 1.
        for (const char *p : {"7", "170141183460469231731687303715884105727"}) {
            r = run_process(POLYGCD_BIN, {}, std::string(p) + " [1 2 1] [1 1]",
                            {{"POLYGCD_KERNEL=" + name}, ""});
            const bool runs =
                find_kernel(name) != nullptr ||
                std::any_of(multiword.begin(), multiword.end(),
                            [&](const MultiwordKernel *k) { return k->name == name; });
            if (runs) {
                EXPECT_EQ(r.exit_status, 0) << name;
                EXPECT_EQ(r.out, "[1 1]\n[1 1]\n") << name;
            } else {
                EXPECT_EQ(r.exit_status, 1) << name;
                EXPECT_EQ(r.err,
                          "POLYGCD_KERNEL: this processor cannot run the " + name + " kernel\n");
            }
        }
    }
}

// --version names the kernels euklid uses: the forced one, at every width it
// serves.
TEST(CliKernel, TheVersionNamesTheKernelsInUse) {
    for (const MultiwordKernel *k : runnable_multiword_kernels()) {
        const ProcessResult r = run_process(POLYGCD_BIN, {"--version"}, "",
                                            {{std::string("POLYGCD_KERNEL=") + k->name}, ""});
        EXPECT_EQ(r.exit_status, 0) << k->name;
        EXPECT_NE(r.out.find(std::string(k->name) + " (wider moduli)"), std::string::npos) << r.out;
    }
    const ProcessResult r =
        run_process(POLYGCD_BIN, {"--version"}, "", {{"POLYGCD_KERNEL=scalar"}, ""});
    EXPECT_NE(r.out.find(", euklid kernel scalar, scalar (wider moduli)\n"), std::string::npos)
        << r.out;
    // Unforced, the fastest multi-word kernel at 127 bits.
    const std::string multiword =
        std::string(multiword_kernel_for(nullptr, 127).name) + " (wider moduli)\n";
    const ProcessResult unforced =
        run_process(POLYGCD_BIN, {"--version"}, "", {{"POLYGCD_KERNEL"}, ""});
    EXPECT_NE(unforced.out.find(multiword), std::string::npos) << unforced.out;
}

// The streams through a shell, so that they can be broken: a command in
// which $0 is polygcd, its result, and what polygcd must say.
struct StreamCase {
    const char *what;
    const char *command;
    int status;
    const char *err;
    std::string input = "7 [1 2 1] [1 1]";
};

// Two result lines of 801 bytes each.
std::string long_lines() {
    std::string poly = "[1";
    for (int i = 0; i < 400; ++i)
        poly += " 1";
    return "7 " + poly + "] " + poly + "]";
}

void PrintTo(const StreamCase &c, std::ostream *os) { *os << c.what; }

class CliStreams : public testing::TestWithParam<StreamCase> {};

TEST_P(CliStreams, FailuresAreReportedAsWhatTheyAre) {
    const StreamCase &c = GetParam();
    const ProcessResult r = run_process("/bin/sh", {"-c", c.command, POLYGCD_BIN}, c.input);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliStreams,
    testing::Values(
        // /dev/full accepts the open but fails every write.
        StreamCase{"a full device", "exec \"$0\" >/dev/full", 1, "error writing standard output\n"},
        // Past the file-size limit (512 bytes) a write fails instead of
        // killing the run.
        StreamCase{"a file-size limit",
                   "f=$(mktemp); (ulimit -f 1; exec \"$0\" >\"$f\"); s=$?; rm \"$f\"; exit $s", 1,
                   "error writing standard output\n", long_lines()},
        StreamCase{"input that is a folder", "exec \"$0\" </", 1,
                   "error reading standard input: Is a directory\n"},
        StreamCase{"input closed", "exec \"$0\" <&-", 1,
                   "error reading standard input: Bad file descriptor\n"}));

// --steps on 30000 coefficients: over a minute of divisions. When its
// output fails at the first of them (a file-size limit, or a closed pipe
// with SIGPIPE ignored), the run ends there with the error; timeout ends a
// run that went on (status 124).
TEST(CliStreams, StepsEndWhenTheirOutputFails) {
    SetSeed(to_ZZ(48));
    ZZ_p::init(to_ZZ(2147483647L));
    std::ostringstream text;
    text << "2147483647 " << random_ZZ_pX(30000) << " " << random_ZZ_pX(29999) << "\n";
    const std::string input = text.str();
    for (const char *script :
         {"f=$(mktemp); (ulimit -f 20; exec timeout 60 \"$0\" --steps >\"$f\"); s=$?; rm \"$f\"; "
          "exit $s",
          "trap '' PIPE; exec 3>&1; (timeout 60 \"$0\" --steps; echo $? >&3) | head -c 100 "
          ">/dev/null"}) {
        const ProcessResult r = run_process("/bin/sh", {"-c", script, POLYGCD_BIN}, input);
        SCOPED_TRACE(script);
        const std::string status = r.out.empty() ? std::to_string(r.exit_status) : r.out;
        EXPECT_TRUE(status == "1" || status == "1\n") << status;
        EXPECT_EQ(r.err, "error writing standard output\n");
    }
}

// A reader that has gone away: polygcd is ended by SIGPIPE, as filters are,
// and says nothing; the shell reports that as status 128 + 13. The output is
// far larger than a pipe holds.
TEST(CliStreamsPipe, AClosedPipeEndsTheRunBySigpipe) {
    std::string poly = "[";
    for (int i = 0; i < 200000; ++i)
        poly += "123456 ";
    poly += "1]";
    const ProcessResult r =
        run_process("/bin/sh", {"-c", "exec 3>&1; (\"$0\"; echo $? >&3) | true", POLYGCD_BIN},
                    "7 " + poly + " " + poly);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, "141\n");
    EXPECT_EQ(r.err, "");
}

TEST(CliInput, MillionDigitCoefficientIsReduced) {
    // 10^1000000 + 1 reduced modulo 7: 10^6 = 1 (mod 7) and 10^1000000 = 10^4 = 4, so 5.
    std::string big = "7 [1" + std::string(999999, '0') + "1] [1 1]";
    const ProcessResult r = run_process(POLYGCD_BIN, {}, big);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, "[1]\n[5]\n");
}

// Reads one printed line back as a polynomial modulo the current modulus.
ZZ_pX parse(const std::string &line) {
    MemoryBuffer buf(line.data(), line.size());
    ZZ_pX x;
    EXPECT_EQ(read_poly(x, buf), ReadError::none) << line;
    return x;
}

std::string text(const ZZ_pX &x) {
    std::ostringstream s;
    s << x;
    return s.str();
}

// Result lines far longer than the writer's 64 KiB pieces, byte for byte what
// the library's << writes: a polynomial of 10000 coefficients of about 19
// digits with itself, so the first line is it made monic, the second it.
TEST(CliOutput, LinesLongerThanAPieceAreTheLibrarysBytes) {
    SetSeed(to_ZZ(64));
    ZZ_p::init(conv<ZZ>("9223372036854775783"));
    const ZZ_pX a = random_ZZ_pX(10000);
    const std::string input = "9223372036854775783 " + text(a) + " " + text(a);
    const ProcessResult r = run_process(POLYGCD_BIN, {}, input);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const std::string expected = text(GCD(a, a)) + "\n" + text(a) + "\n";
    ASSERT_GT(text(a).size(), 3u << 16);
    EXPECT_EQ(r.out.size(), expected.size());
    EXPECT_TRUE(r.out == expected);
}

// Threads the system cannot start: under a limit on the address space below
// one thread's stack (the stack limit, which a new thread's stack takes),
// there is no room for euklid's own thread, and the run gives the lines of
// one thread, on a tiny input and on one whose rows a team would share; it
// never hangs (timeout ends a hung run with status 124) or aborts. (The
// team's own workers meet the same in Team.KeepsTheWorkersItCouldStart.)
TEST(CliThreads, ThreadsTheSystemCannotStartLeaveASmallerRun) {
#if defined(POLYGCD_SANITIZE) || defined(POLYGCD_TSAN)
    GTEST_SKIP() << "the sanitizers' shadow memory needs more address space than the limit leaves";
#endif
    if (emulated)
        GTEST_SKIP() << "under these limits qemu-aarch64 cannot start threads of its own, and "
                        "aborts before the program runs";
    SetSeed(to_ZZ(24));
    ZZ_p::init(to_ZZ(2147483647L));
    for (long n : {3L, 4300L}) {
        const ZZ_pX g = random_ZZ_pX(5);
        const std::string input =
            "2147483647 " + text(g * random_ZZ_pX(n)) + " " + text(g * random_ZZ_pX(n - 1)) + "\n";
        const ProcessResult one = run_process(POLYGCD_BIN, {"--threads", "1"}, input);
        ASSERT_EQ(one.exit_status, 0) << one.err;
        const ProcessResult limited = run_process(
            "/bin/sh",
            {"-c",
             "ulimit -s 2000000 && ulimit -v 1000000 && exec timeout 120 \"$0\" --threads 128",
             POLYGCD_BIN},
            input);
        EXPECT_EQ(limited.exit_status, 0) << n << " coefficients: " << limited.err;
        EXPECT_EQ(limited.err, "");
        EXPECT_TRUE(limited.out == one.out) << n << " coefficients";
        // And without the limit: the rows of 4300 are shared out.
        const ProcessResult two = run_process(POLYGCD_BIN, {"--threads", "2"}, input);
        EXPECT_EQ(two.exit_status, 0) << two.err;
        EXPECT_TRUE(two.out == one.out) << n << " coefficients";
    }
}

// Under a memory limit that one computation fits and two at once would not
// (with a thread's stack and its allocation arena), the threaded run goes
// one after the other and gives the lines of one thread; it neither aborts
// nor runs out of memory.
TEST(CliThreads, AMemoryLimitForTwoAtOnceRunsThemInTurn) {
#if defined(POLYGCD_SANITIZE) || defined(POLYGCD_TSAN)
    GTEST_SKIP() << "the sanitizers' shadow memory needs more address space than the limit leaves";
#endif
    if (emulated)
        GTEST_SKIP() << "qemu-aarch64 needs more address space than the limit leaves";
    SetSeed(to_ZZ(47));
    ZZ_p::init(to_ZZ(2147483647L));
    const std::string input =
        "2147483647 " + text(random_ZZ_pX(60000)) + " " + text(random_ZZ_pX(60000)) + "\n";
    const auto limited = [&](const char *threads) {
        return run_process(
            "/bin/sh", {"-c", "ulimit -v 32000 && exec \"$0\" --threads $1", POLYGCD_BIN, threads},
            input);
    };
    const ProcessResult one = limited("1");
    ASSERT_EQ(one.exit_status, 0) << one.err;
    for (const char *threads : {"3", "8"}) {
        const ProcessResult r = limited(threads);
        EXPECT_EQ(r.exit_status, 0) << threads << ": " << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(r.out == one.out) << threads;
    }
}

// Modulo 6, a pair whose remainder sequence in the library's order (b by a
// first: a is monic) has only monic remainders, so its GCD goes through, at
// length; euklid divides a by b, whose leading coefficient 2 has no inverse,
// and fails at its first division, long before the library's GCD is done.
// On two threads its failure waits for the first line, as on one.
TEST(CliThreads, EuklidsFailureOnItsOwnThreadComesAfterTheFirstLine) {
    ZZ_p::init(to_ZZ(6));
    SetSeed(to_ZZ(25));
    ZZ_pX below(1), above;
    SetCoeff(above, 1);
    for (int k = 0; k < 4000; ++k) {
        ZZ_pX q;
        SetCoeff(q, 1);
        SetCoeff(q, 0, random_ZZ_p());
        const ZZ_pX next = q * above + below;
        below = above;
        above = next;
    }
    const ZZ_pX a = above, b = 2 * above + below;
    ASSERT_EQ(LeadCoeff(b), 2);
    const std::string input = "6 " + text(a) + " " + text(b);
    for (const char *threads : {"1", "2"}) {
        const ProcessResult r = run_process(POLYGCD_BIN, {"--threads", threads}, input);
        EXPECT_EQ(r.exit_status, 1) << threads;
        EXPECT_EQ(r.out, "[1]\n") << threads;
        EXPECT_EQ(r.err, "ZZ_p: division by non-invertible element\n") << threads;
    }
}

// Random pairs with a planted common factor, over primes of a few bits to
// wider than the multi-word loop serves: the first line is a monic common
// divisor that the planted factor divides, and the second is a nonzero
// constant times it.
TEST(CliProperty, BothLinesAreTheGcdUpToAConstant) {
    SetSeed(to_ZZ(20261216));
    for (long bits : {2L, 5L, 31L, 63L, 64L, 127L, 300L, 1087L, 1200L}) {
        for (int trial = 0; trial < (bits > 64 ? 2 : 6); ++trial) {
            const ZZ p = RandomPrime_ZZ(bits);
            ZZ_p::init(p);
            const ZZ_pX g = random_ZZ_pX(1 + RandomBnd(8));
            const ZZ_pX a = g * random_ZZ_pX(RandomBnd(30));
            const ZZ_pX b = g * random_ZZ_pX(RandomBnd(30));
            std::ostringstream numeral;
            numeral << p;
            const std::string input = numeral.str() + " " + text(a) + "\n" + text(b) + "\n";

            const ProcessResult r = run_process(POLYGCD_BIN, {}, input);
            ASSERT_EQ(r.exit_status, 0) << input << r.err;
            const std::size_t nl = r.out.find('\n');
            ASSERT_NE(nl, std::string::npos);
            ASSERT_EQ(r.out.back(), '\n');
            const ZZ_pX first = parse(r.out.substr(0, nl));
            const ZZ_pX second = parse(r.out.substr(nl + 1));
            SCOPED_TRACE(input);

            if (IsZero(a) && IsZero(b)) {
                EXPECT_TRUE(IsZero(first) && IsZero(second));
                continue;
            }
            EXPECT_TRUE(IsOne(LeadCoeff(first)));
            EXPECT_TRUE(divide(a, first));
            EXPECT_TRUE(divide(b, first));
            EXPECT_TRUE(divide(first, g));
            ASSERT_EQ(deg(second), deg(first));
            EXPECT_EQ(second, LeadCoeff(second) * first);
        }
    }
}

} // namespace
