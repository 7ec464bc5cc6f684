// euklid on words, every kernel this processor runs and the software models
// of the vector kernels, against the textbook remainder loop on the
// library's big-integer residues.
#include "compare/library_gcd.h"
#include "euklid/euklid.h"
#include "euklid/euklid_reference.h"
#include "kernels/kernel_models.h"
#include "kernels/word/kernel.h"
#include "modulus/path.h"
#include "process/team.h"
#include "support/primes.h"
#include "text/polytext.h"
#include "word/inverse_steps.h"
#include "word/row_form.h"
#include "word/wordmod.h"
#include "word/wordpoly.h"

#include <NTL/ZZ_pX.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

using namespace NTL;
using namespace polygcd;

namespace {

struct Check {
    std::string name;
    ZZ_pX a, b;
};

std::vector<Check> pairs_for_the_modulus() {
    std::vector<Check> checks;
    const auto add = [&](std::string name, const ZZ_pX &a, const ZZ_pX &b) {
        checks.push_back({name, a, b});
        checks.push_back({name + ", swapped", b, a});
    };
    const ZZ_pX g = random_ZZ_pX(5);
    add("random", random_ZZ_pX(60), random_ZZ_pX(60));
    add("planted factor", g * random_ZZ_pX(40), g * random_ZZ_pX(37));
    for (long d : {1L, 2L, 3L, 5L}) {
        const auto [a, b] = pair_with_quotients(g, std::vector<long>(12, d));
        add("quotients of degree " + std::to_string(d), a, b);
    }
    const auto [a, b] = pair_with_quotients(g, {90, 1, 2, 1, 3, 1});
    add("a long first quotient", a, b);
    add("zero and zero", ZZ_pX(), ZZ_pX());
    add("zero and a polynomial", ZZ_pX(), random_ZZ_pX(9));
    add("a constant", ZZ_pX(random_ZZ_p() + 1), random_ZZ_pX(9));
    return checks;
}

TEST(WordEuklid, EveryKernelMatchesTheTextbookLoopCoefficientForCoefficient) {
    SetSeed(to_ZZ(9));
    for (std::uint64_t p : boundary_primes()) {
        ZZ_p::init(conv<ZZ>(static_cast<unsigned long>(p)));
        for (const Check &c : pairs_for_the_modulus()) {
            ZZ_pX expected;
            ASSERT_TRUE(reference_euklid(expected, c.a, c.b));
            for (const Kernel *k : testable_kernels()) {
                SCOPED_TRACE(c.name + ", p = " + std::to_string(p) + ", kernel " + k->name);
                WordPoly x;
                ASSERT_TRUE(try_euklid(x, to_WordPoly(c.a), to_WordPoly(c.b), word_modulus(p, *k)));
                EXPECT_EQ(polygcd::text(x), text(expected));
            }
        }
    }
}

// With a team sharing every row (however short: split from one coefficient
// on), every kernel gives the same bits as alone: teams of two and of seven
// threads, more than the rows of the small divisors, and rows split at
// multiples of eight residues, a vector of the 512-bit kernels.
TEST(WordEuklid, ATeamGivesTheBitsOfOneThread) {
    SetSeed(to_ZZ(16));
    // A clock under which every part is on time: the teams always share.
    const Team::Clock on_time = [] { return std::int64_t{0}; };
    Team two(1, 1, on_time), seven(6, 1, on_time);
    for (std::uint64_t p : {std::uint64_t{2147483647}, largest_prime_below(std::uint64_t{1} << 50),
                            largest_prime_below(std::uint64_t{1} << 63)}) {
        ZZ_p::init(conv<ZZ>(static_cast<unsigned long>(p)));
        std::vector<Check> checks = pairs_for_the_modulus();
        checks.push_back({"rows of 300", random_ZZ_pX(301), random_ZZ_pX(300)});
        for (const Check &c : checks)
            for (const Kernel *k : testable_kernels()) {
                SCOPED_TRACE(c.name + ", p = " + std::to_string(p) + ", kernel " + k->name);
                WordPoly alone, with_two, with_seven;
                const bool ok =
                    try_euklid(alone, to_WordPoly(c.a), to_WordPoly(c.b), word_modulus(p, *k));
                EXPECT_EQ(try_euklid(with_two, to_WordPoly(c.a), to_WordPoly(c.b),
                                     word_modulus(p, *k), {}, &two),
                          ok);
                EXPECT_EQ(try_euklid(with_seven, to_WordPoly(c.a), to_WordPoly(c.b),
                                     word_modulus(p, *k), {}, &seven),
                          ok);
                EXPECT_EQ(with_two, alone);
                EXPECT_EQ(with_seven, alone);
            }
    }
    // The rows really were shared out.
    EXPECT_GT(two.shared_jobs(), 1000u);
    EXPECT_GT(seven.shared_jobs(), 1000u);
}

// Under a composite modulus the sequence stops at the same divisor as the
// textbook loop, or runs through where that does.
TEST(WordEuklid, CompositeModuliStopAtTheSameStep) {
    SetSeed(to_ZZ(10));
    int stopped = 0, through = 0;
    for (std::uint64_t p : {6UL, 12UL, 30UL, 4294967296UL, 2147483647UL * 3,
                            (std::uint64_t{1} << 62) + 3, 9223372036854775807UL}) {
        ZZ_p::init(conv<ZZ>(static_cast<unsigned long>(p)));
        for (const Check &c : pairs_for_the_modulus()) {
            ZZ_pX expected;
            const bool ok = reference_euklid(expected, c.a, c.b);
            (ok ? through : stopped) += 1;
            for (const Kernel *k : testable_kernels()) {
                SCOPED_TRACE(c.name + ", p = " + std::to_string(p) + ", kernel " + k->name);
                WordPoly x;
                EXPECT_EQ(try_euklid(x, to_WordPoly(c.a), to_WordPoly(c.b), word_modulus(p, *k)),
                          ok);
                EXPECT_EQ(polygcd::text(x), text(expected));
            }
        }
    }
    EXPECT_GT(stopped, 10);
    EXPECT_GT(through, 10);
}

TEST(WordEuklid, TheLibraryFormKeepsItsContractOnEveryModulus) {
    SetSeed(to_ZZ(11));
    // 2^127 - 1 is wider than a word, so the big-integer loop runs.
    for (const char *p : {"7", "9223372036854775783", "170141183460469231731687303715884105727"}) {
        ZZ_p::init(conv<ZZ>(p));
        const ZZ_pX g = random_ZZ_pX(4), a = g * random_ZZ_pX(30), b = g * random_ZZ_pX(20);
        ZZ_pX expected;
        ASSERT_TRUE(reference_euklid(expected, a, b));
        EXPECT_EQ(euklid(a, b), expected) << p;
    }
}

} // namespace
