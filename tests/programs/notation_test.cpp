// polygcd --notation x through the program: the same results as the
// bracketed form at every width, written as people write them, and errors
// with their position.
#include "support/lines.h"
#include "support/run_process.h"
#include "text/notation.h"

#include <NTL/ZZ_pX.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace NTL;
using namespace polygcd;

namespace {

TEST(CliNotation, TheWorkedExample) {
    // All three spellings of the option must act alike; args[0] in the messages tells which one
    // failed.
    for (const std::vector<std::string> &args :
         std::vector<std::vector<std::string>>{{"-x"}, {"--notation", "x"}, {"--notation=x"}}) {
        // Modulo 5, x^4 - 1 = x * (x^3 - 1) + (x - 1), and x - 1 divides x^3 - 1. The last divisor
        // x - 1 is printed as x + 4 and is already monic, so both lines agree.
        const ProcessResult r = run_process(POLYGCD_BIN, args, "5\nx^4 - 1\nx^3 - 1\n");
        EXPECT_EQ(r.exit_status, 0) << args[0];
        EXPECT_EQ(r.out, "x + 4\nx + 4\n") << args[0];
        EXPECT_EQ(r.err, "");
    }
    // The variable is the input's, and a result that is not monic.
    const ProcessResult r = run_process(POLYGCD_BIN, {"-x"}, "7\n2t + 2\n4*t + 4");
    // Modulo 7, 2t + 2 = 4 * (4t + 4), since 16 is 2. The last divisor stays 4*t + 4, while the
    // first line is its monic multiple. Input may omit the asterisk; output writes it.
    EXPECT_EQ(r.out, "t + 1\n4*t + 4\n");
}

// Expressions and their bracketed equivalents at three widths (words,
// multi-word residues, the big-integer loop): the same results, read back.
TEST(CliNotation, GivesTheResultsOfTheBracketedForm) {
    // The decimal form serves both the bracketed run and the ZZ_p::init below, where conv needs
    // plain digits.
    const struct {
        const char *p, *p_decimal;
    } moduli[] = {
        {"2^31 - 1", "2147483647"},
        {"2^127 - 1", "170141183460469231731687303715884105727"},
        {"2^64", "18446744073709551616"},
    };
    // Brackets list coefficients from the constant term up. Like terms are summed: 3x^5 and x^5
    // give the final 4 in [-9 1 0 -2 0 4].
    const struct {
        const char *f, *f_brackets, *g, *g_brackets;
    } pairs[] = {
        {"x^4 - 1", "[-1 0 0 0 1]", "x^3 - 1", "[-1 0 0 1]"},
        {"x^2 + 5x + 6", "[6 5 1]", "x^2 + 4*x + 3", "[3 4 1]"},
        {"3x^5 - 2x^3 + x - 9 + x^5", "[-9 1 0 -2 0 4]", "7x^2 + 1", "[1 0 7]"},
        {"0", "[]", "2*x + 2", "[2 2]"},
    };
    for (const auto &m : moduli)
        for (const auto &pair : pairs) {
            SCOPED_TRACE(std::string(m.p) + ": " + pair.f + ", " + pair.g);
            const ProcessResult x = run_process(POLYGCD_BIN, {"-x", "--steps"},
                                                std::string(m.p) + "\n" + pair.f + "\n" + pair.g);
            // Spaces can separate the bracketed values, but they also occur inside expressions, so
            // the other run puts each value on its own line.
            const ProcessResult b = run_process(POLYGCD_BIN, {"--steps"},
                                                std::string(m.p_decimal) + " " + pair.f_brackets +
                                                    " " + pair.g_brackets);
            // Success isn't assumed: modulo 2^64 an even leading coefficient has no inverse, as
            // with 0 and 2*x + 2. Both forms must then fail alike.
            ASSERT_EQ(x.exit_status, b.exit_status) << x.err;
            EXPECT_EQ(x.err, b.err);
            const std::vector<std::string> in_x = lines(x.out), in_b = lines(b.out);
            // Fatal on a mismatch, because the loop indexes in_x by the size of in_b.
            ASSERT_EQ(in_x.size(), in_b.size()) << x.out << b.out;
            // The programs run in their own processes, so this one needs its modulus set before it
            // reads any ZZ_pX.
            ZZ_p::init(conv<ZZ>(m.p_decimal));
            for (std::size_t i = 0; i < 2 && i < in_b.size(); ++i) {
                std::istringstream s(in_b[i]);
                ZZ_pX expected, got;
                s >> expected;
                char variable = 'x';
                NotationError error;
                EXPECT_TRUE(read_notation(got, variable, in_x[i], 1, error)) << in_x[i];
                EXPECT_EQ(got, expected) << in_x[i];
                // Equal values aren't enough, since the reader accepts several spellings of one
                // polynomial; this pins the exact text.
                EXPECT_EQ(in_x[i], notation_text(expected, 'x')) << "highest degree first";
            }
            // The steps in the chosen notation: as many, and the same closing line.
            if (!in_b.empty()) {
                // The closing line holds a constant but no polynomial, so it is the same in both
                // notations. A failed run may leave no lines, hence the guard.
                EXPECT_EQ(in_x.back(), in_b.back());
            }
        }
}

TEST(CliNotation, ShowsTheStepsInItsOwnNotation) {
    const ProcessResult r = run_process(POLYGCD_BIN, {"-x", "--steps"}, "7\nx^2 + 2x + 1\nx + 1\n");
    EXPECT_EQ(r.out, "x + 1\nx + 1\n# x^2 + 2*x + 1 = (x + 1) * (x + 1) + 0\n"
                     "# euklid's result = 1 * the monic GCD\n");
    // A factor of one term goes without parentheses.
    const ProcessResult one = run_process(POLYGCD_BIN, {"-x", "--steps"}, "7\nx^2 + x\nx + 1\n");
    EXPECT_EQ(one.out, "x + 1\nx + 1\n# x^2 + x = x * (x + 1) + 0\n"
                       "# euklid's result = 1 * the monic GCD\n");
    const ProcessResult constant =
        run_process(POLYGCD_BIN, {"-x", "--steps"}, "7\n3x + 3\nx + 1\n");
    // Equal degrees need no swap, and the quotient is the constant 3, again without parentheses.
    EXPECT_EQ(constant.out, "x + 1\nx + 1\n# 3*x + 3 = 3 * (x + 1) + 0\n"
                            "# euklid's result = 1 * the monic GCD\n");
}

TEST(CliNotation, ErrorsGiveOneLineWithThePosition) {
    // Columns count from 1 and may point just past the text: "2^127 -" has seven characters, so
    // the missing integer is at column 8. Blank lines are skipped but still counted. A modulus
    // that parses but is out of range, such as 2 - 7, gets ZZ_pContext's message without a
    // position.
    const struct {
        const char *input, *err;
    } cases[] = {
        {"", "line 1, column 1: expected an integer\n"},
        {"2^127 -\nx\nx\n", "line 1, column 8: expected an integer\n"},
        {"1\nx\nx\n", "ZZ_pContext: p must be > 1\n"},
        {"2 - 7\nx\nx\n", "ZZ_pContext: p must be > 1\n"},
        {"7\nx^2 +\nx\n", "line 2, column 6: expected a term\n"},
        {"7\nx\n", "line 3, column 1: expected a term\n"},
        {"\n\n7\n \t\nx\n", "line 6, column 1: expected a term\n"},
        {"7\n\nx^2 +\nx\n", "line 3, column 6: expected a term\n"},
        {"7\nx\ny\n", "line 3, column 1: expected the variable x\n"},
        {"7\n[1 2]\n[1]\n", "line 2, column 1: expected a term\n"},
        {"7\nx^99999999\nx\n", "line 2, column 3: the power is too large (at most 1048576)\n"},
    };
    for (const auto &c : cases) {
        const ProcessResult r = run_process(POLYGCD_BIN, {"-x"}, c.input);
        EXPECT_EQ(r.exit_status, 1) << c.input;
        EXPECT_EQ(r.out, "") << c.input;
        EXPECT_EQ(r.err, c.err) << c.input;
    }
    const ProcessResult r = run_process(POLYGCD_BIN, {"--notation", "y"}, "");
    // A bad option exits with 2, bad input with 1.
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.err, "polygcd: --notation must be x or brackets: 'y'\n");
}

// polygcd-sweep takes P as an expression too.
TEST(CliNotation, TheSweepTakesAnExpression) {
    const ProcessResult r = run_process(POLYGCD_SWEEP_BIN, {"2^127 - 1", "1", "10", "4", "1"}, "");
    EXPECT_EQ(r.exit_status, 0) << r.err;
    // rfind from position 0 tests for a prefix: the table opens with the row for size 1.
    EXPECT_EQ(r.out.rfind("{{1,", 0), 0U) << r.out;
    const ProcessResult bad = run_process(POLYGCD_SWEEP_BIN, {"2^", "1", "10", "4", "1"}, "");
    EXPECT_EQ(bad.exit_status, 2);
    // P is an argument, so the message gives a column but no line; column 3 is just past "2^".
    EXPECT_EQ(bad.err,
              "polygcd-sweep: P is not an integer: '2^' (column 3: expected an integer)\n");
}

} // namespace
