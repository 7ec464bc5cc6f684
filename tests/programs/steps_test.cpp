// polygcd --steps: the two lines unchanged, then euklid's divisions as
// identities, checked here by multiplying them back, at every width.
#include "support/lines.h"
#include "support/run_process.h"

#include <NTL/ZZ_pX.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace NTL;

namespace {

struct StepsCase {
    const char *name;
    const char *input;
    const char *out;
    const char *err;
    int status;
};

void PrintTo(const StepsCase &c, std::ostream *os) { *os << c.name; }

class CliSteps : public testing::TestWithParam<StepsCase> {};

// The README's examples and each kind of end, byte for byte.
TEST_P(CliSteps, ShowsTheDivisionsAfterTheTwoLines) {
    const StepsCase &c = GetParam();
    const ProcessResult r = run_process(POLYGCD_BIN, {"--steps"}, c.input);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, CliSteps,
    testing::Values(
        StepsCase{"one division", "7 [2 2] [4 4]",
                  "[1 1]\n[4 4]\n# [2 2] = [4] * [4 4] + []\n"
                  "# euklid's result = 4 * the monic GCD\n",
                  "", 0},
        StepsCase{"three divisions", "7 [1 4 4 1] [2 4 6]",
                  "[1]\n[4]\n# [1 4 4 1] = [6 6] * [2 4 6] + [3 3]\n"
                  "# [2 4 6] = [4 2] * [3 3] + [4]\n# [3 3] = [6 6] * [4] + []\n"
                  "# euklid's result = 4 * the monic GCD\n",
                  "", 0},
        StepsCase{"equal lines", "7 [1 2 1] [1 1]",
                  "[1 1]\n[1 1]\n# [1 2 1] = [1 1] * [1 1] + []\n"
                  "# euklid's result = 1 * the monic GCD\n",
                  "", 0},
        StepsCase{"a swap first", "7 [5] [1 1]",
                  "[1]\n[5]\n# swapped: deg a < deg b\n# [1 1] = [3 3] * [5] + []\n"
                  "# euklid's result = 5 * the monic GCD\n",
                  "", 0},
        StepsCase{"both zero", "7 [] []",
                  "[]\n[]\n# both inputs are zero, so there is no division: both results are "
                  "zero\n",
                  "", 0},
        StepsCase{"the first zero", "7 [] [3 6]",
                  "[4 1]\n[3 6]\n# swapped: deg a < deg b\n# one input is zero, so there is no "
                  "division: euklid's result is the other, 6 * the monic GCD\n",
                  "", 0},
        StepsCase{"the second zero", "7 [3 6] []",
                  "[4 1]\n[3 6]\n# one input is zero, so there is no division: euklid's result "
                  "is the other, 6 * the monic GCD\n",
                  "", 0},
        // The library's GCD succeeds, euklid's first divisor has no inverse.
        StepsCase{"a composite modulus", "6 [1 1] [1 2]",
                  "[1]\n# [1 2]: its leading coefficient 2 has no inverse modulo 6\n",
                  "ZZ_p: division by non-invertible element\n", 1},
        // The library's GCD fails first: nothing is written, as without --steps.
        StepsCase{"the library fails", "6 [1 2 1] [1 2]", "",
                  "ZZ_p: division by non-invertible element\n", 1}));

std::string text(const ZZ_pX &x) {
    std::ostringstream s;
    s << x;
    return s.str();
}

// Random pairs at every width (words, multi-word residues, the big-integer
// loop for an even modulus and past the widest multi-word one): each
// identity multiplies back, each division continues the one before, the last
// divisor is euklid's line and the constant relates it to the library's.
TEST(CliSteps, TheIdentitiesHoldAtEveryWidth) {
    SetSeed(to_ZZ(41));
    for (const ZZ &p : {to_ZZ(2147483647L), power2_ZZ(62) - 57, power2_ZZ(127) - 1, power2_ZZ(64),
                        power2_ZZ(1279) - 1}) {
        ZZ_p::init(p);
        for (const auto &[da, db] : {std::pair{12L, 9L}, std::pair{6L, 10L}, std::pair{30L, 3L}}) {
            ZZ_pX a = random_ZZ_pX(da + 1), b = random_ZZ_pX(db + 1);
            // An odd leading coefficient keeps most divisions going modulo 2^64.
            SetCoeff(a, da, 1);
            SetCoeff(b, db, 1);
            SCOPED_TRACE(text(a) + " " + text(b) + " modulo a p of " + std::to_string(NumBits(p)) +
                         " bits");
            std::ostringstream input;
            input << p << " " << a << " " << b;
            const ProcessResult r = run_process(POLYGCD_BIN, {"--steps"}, input.str());
            const std::vector<std::string> out = lines(r.out);
            if (r.exit_status != 0) {
                // Modulo 2^64 an even leading coefficient may stop either
                // GCD: the library's before its line, euklid's after it.
                ASSERT_EQ(p, power2_ZZ(64));
                EXPECT_EQ(r.err, "ZZ_p: division by non-invertible element\n");
                if (!out.empty()) {
                    EXPECT_NE(out.back().find("has no inverse modulo"), std::string::npos);
                }
                continue;
            }
            ASSERT_GE(out.size(), 4U) << r.out;
            const ZZ_pX monic = poly(out[0]), result = poly(out[1]);
            EXPECT_EQ(monic, GCD(a, b));
            std::size_t i = 2;
            ZZ_pX x = a, y = b;
            if (deg(a) < deg(b)) {
                EXPECT_EQ(out[i++], "# swapped: deg a < deg b");
                swap(x, y);
            }
            for (; i + 1 < out.size(); ++i) {
                const std::string &line = out[i];
                ASSERT_EQ(line.rfind("# ", 0), 0U) << line;
                const std::size_t eq = line.find(" = "), times = line.find(" * "),
                                  plus = line.find(" + ");
                ASSERT_TRUE(eq != std::string::npos && times != std::string::npos &&
                            plus != std::string::npos)
                    << line;
                const ZZ_pX dividend = poly(line.substr(2, eq - 2)),
                            quotient = poly(line.substr(eq + 3, times - eq - 3)),
                            divisor = poly(line.substr(times + 3, plus - times - 3)),
                            remainder = poly(line.substr(plus + 3));
                EXPECT_EQ(quotient * divisor + remainder, dividend) << line;
                EXPECT_LT(deg(remainder), deg(divisor)) << line;
                // Each division takes up where the one before left off.
                EXPECT_EQ(dividend, x) << line;
                EXPECT_EQ(divisor, y) << line;
                x = y;
                y = remainder;
            }
            EXPECT_TRUE(IsZero(y));
            EXPECT_EQ(x, result);
            const std::string closing = "# euklid's result = ";
            ASSERT_EQ(out.back().rfind(closing, 0), 0U) << out.back();
            const ZZ_p c = conv<ZZ_p>(conv<ZZ>(
                out.back().substr(closing.size(), out.back().find(" *") - closing.size()).c_str()));
            EXPECT_EQ(c * monic, result);
        }
    }
}

} // namespace
