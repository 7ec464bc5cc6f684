// The input people type, through the program: P F G as operands, -x line by
// line (blank lines, U+2212, an answer before the end of the input),
// --centered, --batch against single runs byte for byte, and the hint after
// bracketed input that looks like -x's.
#include "support/lines.h"
#include "support/run_process.h"
#include "text/notation.h"

#include <NTL/ZZ_pX.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace NTL;
using namespace polygcd;

namespace {

// The errors in the tables below are written as a message plus this text, so it holds its own
// final newline and has to match the program's wording byte for byte.
const std::string hint = "polygcd: for polynomials written as x^4 - 1, use -x (see --help)\n";

// One run and its whole expected result. The tables fill it by position, so a change in the order
// of the fields would misplace values in every row, and out and err, being of one type, could swap
// without a compile error.
struct RunCase {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string out, err;
};

// Uses EXPECT rather than ASSERT, so a wrong status still shows both streams and the remaining
// rows of the table still run. As every row fails at the same source line, the quoted arguments
// and the input in the message are what tell the rows apart.
void expect_run(const RunCase &c) {
    std::string where;
    for (const std::string &a : c.args)
        where += "'" + a + "' ";
    const ProcessResult r = run_process(POLYGCD_BIN, c.args, c.input);
    EXPECT_EQ(r.exit_status, c.status) << where << c.input;
    EXPECT_EQ(r.out, c.out) << where << c.input;
    EXPECT_EQ(r.err, c.err) << where << c.input;
}

TEST(CliOperands, AreTheProblemInEitherNotation) {
    // The first output line is the monic GCD, the second the last nonzero remainder as Euclid's
    // algorithm leaves it: modulo 7, 2 + 2x is a multiple of 4 + 4x, which gives [1 1] and then [4
    // 4]. With --bezout two cofactors S and T follow, and S*F + T*G equals the second line, not
    // the first: for [3 5] and [4 1 5] the constant term is 3*1 + 4*2 = 11, which is 4 modulo 7,
    // and the higher terms cancel.
    const RunCase cases[] = {
        {{"5", "x^4 - 1", "x^3 - 1"}, "", 0, "x + 4\nx + 4\n", ""},
        {{"7", "[2 2]", "[4 4]"}, "", 0, "[1 1]\n[4 4]\n", ""},
        // Mixed: the output in F's notation; F's variable or G's.
        {{"2^31 - 1", " [1 2 1]", "x + 1"}, "", 0, "[1 1]\n[1 1]\n", ""},
        {{"7", "(t + 1)^2", "[1 1]"}, "", 0, "t + 1\nt + 1\n", ""},
        {{"7", "3", "[2 0 1]"}, "", 0, "1\n3\n", ""},
        {{"--bezout", "7", "[1 4 4 1]", "2 + 4x + 6x^2"}, "", 0, "[1]\n[4]\n[3 5]\n[4 1 5]\n", ""},
        {{"--steps", "7", "x^2 + 2x + 1", "x + 1"},
         "",
         0,
         "x + 1\nx + 1\n# x^2 + 2*x + 1 = (x + 1) * (x + 1) + 0\n"
         "# euklid's result = 1 * the monic GCD\n",
         ""},
        // The standard input is not read.
        {{"7", "[1]", "[1]"}, "this is not read", 0, "[1]\n[1]\n", ""},
        // Errors name the operand.
        {{"2^", "x", "x"}, "", 1, "", "operand 1, column 3: expected an integer\n"},
        {{"7", "x^", "x"}, "", 1, "", "operand 2, column 3: expected an integer\n"},
        {{"7", "x", "x + y"}, "", 1, "", "operand 3, column 5: expected the variable x\n"},
        {{"7", "[1 x]", "[1]"}, "", 1, "", "operand 2: bad ZZ input\n" + hint},
        {{"7", "[1] [2]", "[1]"},
         "",
         1,
         "",
         "operand 2: expected the end of the operand after ]\n"},
        {{"1", "x", "x"}, "", 1, "", "ZZ_pContext: p must be > 1\n"},
        {{"6", "[1 2]", "[1 1]"}, "", 1, "", "ZZ_p: division by non-invertible element\n"},
    };
    for (const RunCase &c : cases)
        expect_run(c);
}

TEST(CliNotation, SkipsBlankLinesAndReadsTheMinusSign) {
    const RunCase cases[] = {
        {{"-x"}, "\n \n5\n\n x^4 \xE2\x88\x92 1\n\t\nx^3 - 1\n\n", 0, "x + 4\nx + 4\n", ""},
        {{"-x"}, "5\r\n(x^2 - 1)(x^2 + 1)\r\n(x - 1)**3\r\n", 0, "x + 4\nx + 4\n", ""},
        // What follows the third line is not read.
        {{"-x"}, "7\nx\nx\n\nmore\n", 0, "x\nx\n", ""},
        {{"-x"}, "7\n\n\nx^2 + \n", 1, "", "line 4, column 7: expected a term\n"},
    };
    for (const RunCase &c : cases)
        expect_run(c);
}

// A child whose standard input stays open: what it writes is read as it
// comes, and its input closed only when asked.
class HeldOpen {
  public:
    explicit HeldOpen(const std::vector<std::string> &args) {
        int in[2], out[2];
        // On failure the descriptors and pid_ keep their -1, so the destructor does nothing and
        // the first write_text fails the test.
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            // The child keeps only the copies on 0 and 1. If it held on to in[1], its own write
            // end would keep the pipe open and it would never see the end of its input.
            for (int fd : {in[0], in[1], out[0], out[1]})
                close(fd);
            std::vector<char *> argv{const_cast<char *>(POLYGCD_BIN)};
            for (const std::string &a : args)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execv(POLYGCD_BIN, argv.data());
            // Reached only when execv fails. _exit skips the exit handlers and stdio buffers
            // copied from the test process, and finish() then returns 127.
            _exit(127);
        }
        // The parent drops the ends that the child uses. With out[1] still open here, read() would
        // not report the end of the output after the child exits.
        close(in[0]);
        close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }
    // Also cleans up after a test that stops early, when the child may still be waiting for input:
    // SIGKILL ends it and waitpid reaps it. After finish() both to_ and pid_ are -1, so nothing is
    // closed or signalled twice.
    ~HeldOpen() {
        if (to_ >= 0)
            close(to_);
        if (from_ >= 0)
            close(from_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    void write_text(const std::string &text) const {
        // A short write counts as a failure too. ASSERT returns from this function only, so the
        // calling test goes on to its next line.
        ASSERT_EQ(write(to_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // The output up to its nth newline in all; empty where the child ends
    // first or says nothing for a minute (a guard against a hang, not a
    // measure of speed).
    std::string lines_until(int n) {
        // Counts over everything seen since the start, so a second call asks for the running
        // total: 2, then 4 for the next two-line answer. The result holds the earlier lines as
        // well, and anything past the nth newline that came in the same read.
        while (std::count(seen_.begin(), seen_.end(), '\n') < n) {
            pollfd p{from_, POLLIN, 0};
            if (poll(&p, 1, 60000) <= 0)
                return "";
            char buffer[4096];
            const ssize_t got = read(from_, buffer, sizeof buffer);
            if (got <= 0)
                return "";
            seen_.append(buffer, static_cast<std::size_t>(got));
        }
        return seen_;
    }
    // Closes the input and waits: the exit status.
    int finish() {
        // Closing the only write end gives the child its end of input. Output still in the pipe is
        // not read here, so check it with lines_until first.
        close(to_);
        to_ = -1;
        int status = 0;
        waitpid(pid_, &status, 0);
        // The process is reaped and its number may be reused, so the destructor must not signal
        // it.
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    std::string seen_;
};

// Each run sits in its own scope, so its pipes are closed before the next fork and no later child
// inherits them. The checks on lines_until come while the input is still open: a program that
// waited for the end of its input would time out there.
TEST(CliInput, AnswersBeforeTheEndOfTheInput) {
    {
        HeldOpen run({"-x"});
        run.write_text("5\nx^4 - 1\nx^3 - 1\n");
        EXPECT_EQ(run.lines_until(2), "x + 4\nx + 4\n");
        EXPECT_EQ(run.finish(), 0);
    }
    {
        HeldOpen run({"--batch"});
        run.write_text("7 [1 2 1] [1 1]\n");
        EXPECT_EQ(run.lines_until(2), "[1 1]\n[1 1]\n");
        // No newline follows the last bracket: the closing ] alone has to complete the problem.
        run.write_text("5 [4 0 1]\n[1 1]");
        EXPECT_EQ(run.lines_until(4), "[1 1]\n[1 1]\n[1 1]\n[1 1]\n");
        EXPECT_EQ(run.finish(), 0);
    }
    {
        HeldOpen run({"-x", "--batch"});
        run.write_text("5\nx^4 - 1\n\nx^3 - 1\n");
        EXPECT_EQ(run.lines_until(2), "x + 4\nx + 4\n");
        run.write_text("\n7\n2x + 2\n4x + 4\n");
        EXPECT_EQ(run.lines_until(4), "x + 4\nx + 4\nx + 1\n4*x + 4\n");
        EXPECT_EQ(run.finish(), 0);
    }
}

TEST(CliCentered, WritesResiduesAboveHalfOfPAsNegative) {
    // A residue r above p/2 is written as r - p, so 4 modulo 5 becomes -1 and 5 modulo 7 becomes
    // -2. The factor in the closing line of --steps is not centered: the result -1 is still
    // reported as 6 times the monic GCD.
    const RunCase cases[] = {
        {{"--centered"}, "5 [4 0 0 0 1] [4 0 0 1]", 0, "[-1 1]\n[-1 1]\n", ""},
        {{"--centered", "-x"}, "5\nx^4 - 1\nx^3 - 1", 0, "x - 1\nx - 1\n", ""},
        // p/2 itself stays, at an even p: 3 modulo 6, and 4 is -2.
        {{"--centered"}, "6 [3 4 1] [3 4 1]", 0, "[3 -2 1]\n[3 -2 1]\n", ""},
        {{"--centered", "-x"},
         "6\nx^2 + 4x + 3\nx^2 + 4x + 3",
         0,
         "x^2 - 2*x + 3\nx^2 - 2*x + 3\n",
         ""},
        {{"--centered", "-x", "--bezout"}, "5\nx^4 - 1\nx^3 - 1", 0, "x - 1\nx - 1\n1\n-x\n", ""},
        {{"--centered", "-x", "--steps"},
         "7\nx^2 + 5\nx + 1",
         0,
         "1\n-1\n# x^2 - 2 = (x - 1) * (x + 1) - 1\n# x + 1 = (-x - 1) * (-1) + 0\n"
         "# euklid's result = 6 * the monic GCD\n",
         ""},
    };
    for (const RunCase &c : cases)
        expect_run(c);
}

std::string text_of(const ZZ &x) {
    std::ostringstream s;
    s << x;
    return s.str();
}

// The centered lines read back as the lines without it, at a word, a
// multi-word and a big-integer modulus, in both notations, with the
// cofactors and the steps (an even modulus is in the table above).
TEST(CliCentered, ReadsBackAsTheSamePolynomials) {
    // A fixed seed gives the same polynomials on every run, so a failure can be repeated.
    SetSeed(to_ZZ(44));
    for (const ZZ &p : {to_ZZ(2147483647L), power2_ZZ(127) - 1, power2_ZZ(1279) - 1}) {
        const std::string modulus = text_of(p);
        // Sets the modulus of the test process itself. It has to come before any ZZ_p value of
        // this round is made, as both the random polynomials and the lines read back below are
        // reduced by it.
        ZZ_p::init(p);
        // At most degree 7, since random_ZZ_pX(n) gives degrees below n. As a factor of both a and
        // b it makes a GCD with several coefficients likely, leaving something to center.
        const ZZ_pX g = random_ZZ_pX(8);
        std::ostringstream bracketed, x;
        const ZZ_pX a = g * random_ZZ_pX(12), b = g * random_ZZ_pX(9);
        bracketed << modulus << ' ' << a << ' ' << b;
        x << modulus << '\n' << notation_text(a, 'x') << '\n' << notation_text(b, 'x') << '\n';
        for (const bool notation : {false, true})
            for (const char *extra : {"--bezout", "--steps"}) {
                std::vector<std::string> args{extra, "--threads", "1"};
                if (notation)
                    args.push_back("-x");
                const std::string input = notation ? x.str() : bracketed.str();
                const ProcessResult plain = run_process(POLYGCD_BIN, args, input);
                args.push_back("--centered");
                const ProcessResult centered = run_process(POLYGCD_BIN, args, input);
                SCOPED_TRACE(modulus + (notation ? " -x " : " ") + extra);
                EXPECT_EQ(centered.exit_status, plain.exit_status);
                EXPECT_EQ(centered.err, plain.err);
                // This p hides the modulus of the outer loop until the end of the block.
                const std::vector<std::string> p = lines(plain.out), c = lines(centered.out);
                // Has to stop the test on a mismatch, because the loop below indexes c by the
                // positions of p.
                ASSERT_EQ(c.size(), p.size());
                bool some_negative = false;
                for (std::size_t i = 0; i < p.size(); ++i) {
                    // The lines of --steps are equations, not single polynomials, so only their
                    // number is compared.
                    if (p[i].rfind("#", 0) == 0)
                        continue;
                    ZZ_pX from_plain, from_centered;
                    char variable = 'x';
                    NotationError e;
                    if (notation) {
                        ASSERT_TRUE(read_notation(from_plain, variable, p[i], 1, e)) << p[i];
                        ASSERT_TRUE(read_notation(from_centered, variable, c[i], 1, e)) << c[i];
                    } else {
                        from_plain = poly(p[i]);
                        from_centered = poly(c[i]);
                    }
                    EXPECT_EQ(from_centered, from_plain) << c[i];
                    some_negative = some_negative || c[i].find('-') != std::string::npos;
                }
                // Without this check a program that ignored --centered would pass, as its two
                // outputs would be identical.
                EXPECT_TRUE(some_negative);
            }
    }
}

// Random problems at several moduli, consecutive ones sharing theirs, some
// of zero or equal polynomials: the bracketed and the -x texts of each.
struct Problems {
    // Parallel lists: the same index is the same problem in both notations.
    std::vector<std::string> bracketed, notation;
};

Problems random_problems(int count) {
    SetSeed(to_ZZ(45));
    const char *moduli[] = {"7", "2147483647", "4611686018427387847",
                            "170141183460469231731687303715884105727"};
    Problems all;
    for (int i = 0; i < count; ++i) {
        // Three problems in a row share a modulus: 0 to 2 use the first, 3 to 5 the second, and 12
        // starts over with the first.
        const char *p = moduli[(i / 3) % 4];
        ZZ_p::init(conv<ZZ>(p));
        // RandomBnd(4) gives 0 to 3, and a length of 0 is the zero polynomial, which makes both a
        // and b zero.
        const ZZ_pX g = random_ZZ_pX(RandomBnd(4));
        ZZ_pX a = g * random_ZZ_pX(RandomBnd(20)), b = g * random_ZZ_pX(RandomBnd(20));
        // This copy must come before a is cleared. At i = 0 both conditions hold, and b keeps the
        // old a while a becomes zero; in the other order both would be zero.
        if (i % 17 == 0)
            b = a;
        if (i % 23 == 0)
            clear(a);
        std::ostringstream s, x;
        s << p << ' ' << a << ' ' << b;
        x << p << '\n' << notation_text(a, 'x') << '\n' << notation_text(b, 'x') << '\n';
        all.bracketed.push_back(s.str());
        all.notation.push_back(x.str());
    }
    return all;
}

// 120 problems in one run, and each on its own: the same bytes.
TEST(CliBatch, AnswersEachProblemAsARunOfItsOwn) {
    const Problems problems = random_problems(120);
    const std::vector<std::vector<std::string>> option_sets = {
        {}, {"--steps"}, {"--bezout", "--centered"}, {"-x"}, {"-x", "--bezout", "--steps"}};
    for (const std::vector<std::string> &options : option_sets) {
        // Looks at the first option only, so a new set for the notation must start with -x or it
        // would be fed bracketed texts.
        const bool notation = !options.empty() && options[0] == "-x";
        const std::vector<std::string> &texts = notation ? problems.notation : problems.bracketed;
        std::string all, expected;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const ProcessResult one = run_process(POLYGCD_BIN, options, texts[i]);
            ASSERT_EQ(one.exit_status, 0) << texts[i] << one.err;
            // The joined outputs of the single runs are the whole expected batch output, so the
            // batch may add no separator or heading between answers.
            expected += one.out;
            // Any white space between bracketed problems, blank lines
            // between -x's.
            all += texts[i] + (notation ? (i % 2 ? "\n\n" : "") : (i % 3 ? " " : "\n\t"));
        }
        std::vector<std::string> args = options;
        args.push_back("--batch");
        const ProcessResult batch = run_process(POLYGCD_BIN, args, all);
        EXPECT_EQ(batch.exit_status, 0) << batch.err;
        EXPECT_EQ(batch.err, "");
        EXPECT_EQ(batch.out, expected) << (options.empty() ? "" : options[0]);
    }
}

TEST(CliBatch, TheFirstFailureEndsTheRunWithItsPlace) {
    const RunCase cases[] = {
        {{"--batch"}, "", 0, "", ""},
        {{"--batch"}, " \n\t\n", 0, "", ""},
        {{"--batch", "-x"}, "\n\n", 0, "", ""},
        // The first line of the failing problem is written, as in a run of
        // its own.
        {{"--batch"},
         "7 [1 2 1] [1 1]\n6 [1 1] [1 2]\n7 [1] [1]\n",
         1,
         "[1 1]\n[1 1]\n[1]\n",
         "problem 2: ZZ_p: division by non-invertible element\n"},
        {{"--batch"},
         "7 [1] [1] 7 [1] [1] 7 [1] [1] 7 [1] [1] 7 [1] (1)",
         1,
         "[1]\n[1]\n[1]\n[1]\n[1]\n[1]\n[1]\n[1]\n",
         "problem 5: bad vector input\n"},
        {{"--batch"},
         "6 [1 1] [1 2]",
         1,
         "[1]\n",
         "problem 1: ZZ_p: division by non-invertible element\n"},
        {{"--batch"},
         "7 [1] [1] 1 [1] [1]",
         1,
         "[1]\n[1]\n",
         "problem 2: ZZ_pContext: p must be > 1\n"},
        {{"--batch"}, "7 [1] [1] x", 1, "[1]\n[1]\n", "problem 2: bad modulus input\n"},
        {{"--batch"}, "7 [1] [1] 7 [1", 1, "[1]\n[1]\n", "problem 2: bad vector input\n"},
        {{"--batch"}, "7 [1] [1] 7 [x]", 1, "[1]\n[1]\n", "problem 2: bad ZZ input\n" + hint},
        {{"--batch", "-x"},
         "7\nx\nx\n\n6\nx + 1\n2x + 1\n",
         1,
         "x\nx\n1\n",
         "problem 2: ZZ_p: division by non-invertible element\n"},
        // -x's errors carry their line.
        {{"--batch", "-x"},
         "7\nx\nx\n5\nx^2 +\n",
         1,
         "x\nx\n",
         "line 5, column 6: expected a term\n"},
        {{"--batch", "-x"}, "7\nx\nx\n5\nx\n", 1, "x\nx\n", "line 6, column 1: expected a term\n"},
        // Without --batch, one problem.
        {{}, "7 [1] [1] 6 [1 1] [1 2]", 0, "[1]\n[1]\n", ""},
    };
    // In the last row the second problem is one that fails under --batch, so status 0 and an empty
    // standard error show that it was left alone.
    for (const RunCase &c : cases)
        expect_run(c);
}

TEST(CliInput, BracketedInputThatLooksLikeTheNotationGetsAHint) {
    // The hint depends on the character met, not on the message: x and ^ bring it after either
    // error, while the parenthesis in the last row gives the plain message.
    const RunCase cases[] = {
        {{}, "5 x^4-1 x^3-1", 1, "", "bad vector input\n" + hint},
        {{}, "5\nx^4 - 1\nx^3 - 1\n", 1, "", "bad vector input\n" + hint},
        {{}, "7 [1 ^2] [1]", 1, "", "bad ZZ input\n" + hint},
        {{}, "7 [1 2] (1)", 1, "", "bad vector input\n"},
    };
    for (const RunCase &c : cases)
        expect_run(c);
}

} // namespace
