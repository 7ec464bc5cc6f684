// polygcd --bezout: the two lines unchanged, then the cofactors s and t of
// the extended Euclid, byte for byte on the examples and checked by their
// identity and degrees at every width; a failing run as without it.
#include "euklid/euklid_reference.h"
#include "support/lines.h"
#include "support/run_process.h"

#include <NTL/ZZ_pX.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace NTL;

namespace {

struct BezoutCase {
    const char *name;
    std::vector<std::string> args;
    const char *input;
    const char *out;
};

void PrintTo(const BezoutCase &c, std::ostream *os) { *os << c.name; }

class CliBezout : public testing::TestWithParam<BezoutCase> {};

// Each with the default threads and with one.
TEST_P(CliBezout, WritesTheCofactorsAfterTheTwoLines) {
    const BezoutCase &c = GetParam();
    for (const char *threads : {"0", "1"}) {
        std::vector<std::string> args = c.args;
        if (threads[0] == '1')
            args.insert(args.end(), {"--threads", "1"});
        const ProcessResult r = run_process(POLYGCD_BIN, args, c.input);
        EXPECT_EQ(r.exit_status, 0) << threads;
        EXPECT_EQ(r.out, c.out) << threads;
        EXPECT_EQ(r.err, "") << threads;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Examples, CliBezout,
    testing::Values(
        BezoutCase{
            "three divisions", {"--bezout"}, "7 [1 4 4 1] [2 4 6]", "[1]\n[4]\n[3 5]\n[4 1 5]\n"},
        BezoutCase{"the notation",
                   {"--bezout", "-x"},
                   "7\nx^3 + 4x^2 + 4x + 1\n6x^2 + 4x + 2\n",
                   "1\n4\n5*x + 3\n5*x^2 + x + 4\n"},
        BezoutCase{"the steps after the cofactors",
                   {"--bezout", "--steps"},
                   "7 [2 2] [4 4]",
                   "[1 1]\n[4 4]\n[]\n[1]\n# [2 2] = [4] * [4 4] + []\n"
                   "# euklid's result = 4 * the monic GCD\n"},
        BezoutCase{"the notation and the steps",
                   {"-x", "--steps", "--bezout"},
                   "7\n2x + 2\n4x + 4\n",
                   "x + 1\n4*x + 4\n0\n1\n# 2*x + 2 = 4 * (4*x + 4) + 0\n"
                   "# euklid's result = 4 * the monic GCD\n"},
        BezoutCase{
            "a swap: s still multiplies a", {"--bezout"}, "7 [5] [1 1]", "[1]\n[5]\n[1]\n[]\n"},
        BezoutCase{"both zero", {"--bezout"}, "7 [] []", "[]\n[]\n[1]\n[]\n"},
        BezoutCase{"the first zero", {"--bezout"}, "7 [] [3 6]", "[4 1]\n[3 6]\n[]\n[1]\n"},
        BezoutCase{"the second zero", {"--bezout"}, "7 [3 6] []", "[4 1]\n[3 6]\n[1]\n[]\n"},
        BezoutCase{"wider than a word",
                   {"--bezout"},
                   "170141183460469231731687303715884105727 [1 1] [2]",
                   "[1]\n[2]\n[]\n[1]\n"}));

// With a composite modulus a run ends exactly as without --bezout: the same
// lines before the same message and status, with and without --steps and
// threads.
TEST(CliBezoutFailure, EndsAsWithoutIt) {
    for (const char *input :
         {"6 [1 1] [1 2]", "6 [1 2 1] [1 2]", "6 [1 2] [5 1]", "4 [1 1 1] [1 2 1]",
          "340282366920938463463374607431768211456 [1 4 4 1] [2 4 6]",
          "340282366920938463463374607431768211456 [1 2 3 1] [3 4 1]"})
        for (const std::vector<std::string> &args :
             {std::vector<std::string>{}, {"--threads", "1"}, {"--steps"}}) {
            SCOPED_TRACE(std::string(input) + (args.empty() ? "" : " " + args[0]));
            const ProcessResult without = run_process(POLYGCD_BIN, args, input);
            std::vector<std::string> with_args = args;
            with_args.push_back("--bezout");
            const ProcessResult with = run_process(POLYGCD_BIN, with_args, input);
            EXPECT_EQ(with.exit_status, without.exit_status);
            EXPECT_EQ(with.err, without.err);
            if (without.exit_status == 0) {
                // Through: the cofactors come right after the two lines.
                const std::vector<std::string> a = lines(without.out), b = lines(with.out);
                ASSERT_EQ(b.size(), a.size() + 2);
                EXPECT_EQ(b[0], a[0]);
                EXPECT_EQ(b[1], a[1]);
            } else {
                EXPECT_EQ(with.out, without.out);
            }
        }
}

// Random pairs at every width, words, multi-word residues and the big
// integers: s a + t b is the second line, and s and t are the textbook's, of
// least degree.
TEST(CliBezoutProperty, TheIdentityHoldsAtEveryWidth) {
    SetSeed(to_ZZ(43));
    for (const ZZ &p : {to_ZZ(2147483647L), power2_ZZ(50) - 27, power2_ZZ(62) - 57,
                        power2_ZZ(127) - 1, power2_ZZ(521) - 1, power2_ZZ(1279) - 1}) {
        ZZ_p::init(p);
        for (const auto &[na, nb] :
             {std::pair{300L, 250L}, std::pair{40L, 90L}, std::pair{8L, 8L}}) {
            const ZZ_pX g = random_ZZ_pX(3), a = g * random_ZZ_pX(na), b = g * random_ZZ_pX(nb);
            SCOPED_TRACE(std::to_string(NumBits(p)) + " bits, sizes " + std::to_string(na) +
                         " and " + std::to_string(nb));
            std::ostringstream input;
            input << p << " " << a << " " << b;
            const ProcessResult r = run_process(POLYGCD_BIN, {"--bezout"}, input.str());
            ASSERT_EQ(r.exit_status, 0) << r.err;
            const std::vector<std::string> out = lines(r.out);
            ASSERT_EQ(out.size(), 4U);
            const ZZ_pX d = poly(out[1]), s = poly(out[2]), t = poly(out[3]);
            EXPECT_EQ(poly(out[0]), GCD(a, b));
            EXPECT_EQ(s * a + t * b, d);
            ZZ_pX ed, es, et;
            ASSERT_TRUE(reference_xeuklid(ed, es, et, a, b));
            EXPECT_EQ(d, ed);
            EXPECT_EQ(s, es);
            EXPECT_EQ(t, et);
        }
    }
}

} // namespace
