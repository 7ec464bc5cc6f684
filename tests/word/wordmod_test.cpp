// Arithmetic modulo a word against the library's and the 128-bit one.
#include "support/primes.h"
#include "word/inverse_steps.h"
#include "word/wordmod.h"

#include <NTL/ZZ_pX.h>
#include <gtest/gtest.h>

using namespace NTL;
using namespace polygcd;

namespace {

TEST(WordMod, PrimalityAgreesWithTheLibrary) {
    SetSeed(to_ZZ(13));
    std::vector<std::uint64_t> n = {0, 1, 2, 3, 4, 25, 561, 3215031751, 4759123141,
                                    // strong pseudoprimes to several small bases
                                    3825123056546413051UL, 9223372036854775783UL,
                                    9223372036854775807UL};
    for (std::uint64_t p : boundary_primes()) {
        n.push_back(p);
        n.push_back(p + 2);
    }
    for (int i = 0; i < 2000; ++i)
        n.push_back(conv<unsigned long>(RandomBits_ZZ(1 + i % 63)) | 1);
    for (std::uint64_t x : n)
        EXPECT_EQ(is_prime(x), ProbPrime(conv<ZZ>(static_cast<unsigned long>(x)))) << x;
}

TEST(WordMod, InverseOrNone) {
    std::uint64_t x = 0;
    ASSERT_TRUE(inv_mod(x, 2, 7));
    EXPECT_EQ(x, 4U);
    ASSERT_TRUE(inv_mod(x, 9223372036854775782UL, 9223372036854775783UL));
    EXPECT_EQ(mul_mod(x, 9223372036854775782UL, 9223372036854775783UL), 1U);
    EXPECT_FALSE(inv_mod(x, 2, 6));
    EXPECT_FALSE(inv_mod(x, 0, 7));
    // Each inverse is a residue, below p, on both word widths.
    SetSeed(to_ZZ(15));
    for (std::uint64_t p : boundary_primes())
        for (int i = 0; i < 50; ++i) {
            const std::uint64_t a = 1 + conv<unsigned long>(RandomBnd(conv<ZZ>(p - 1)));
            ASSERT_TRUE(inv_mod(x, a, p)) << a << " mod " << p;
            EXPECT_LT(x, p) << a << " mod " << p;
            EXPECT_EQ(mul_mod(x, a, p), 1U) << a << " mod " << p;
        }
}

// The binary steps against the division-based algorithm, on odd moduli of
// every width, prime and not: where a starts with powers of 2, where a shares
// a factor with p, and where the shifts pass 64 (above 2^32), so that the
// division by 2^shifts takes two parts. Even moduli take the division-based
// algorithm alone.
TEST(WordMod, BinaryInverseAgreesWithDivision) {
    SetSeed(to_ZZ(19));
    std::vector<std::uint64_t> moduli = {3, 5, 8, 9, 15, 21, 105, 1UL << 40, 3037000427,
                                         9223372036854775807UL}; // 2^63 - 1 = 7^2 * 73 * 127 * ...
    for (std::uint64_t p : boundary_primes())
        moduli.push_back(p);
    for (std::uint64_t p : moduli) {
        std::vector<std::uint64_t> as = {0, 1, p - 1, p - 2, p / 2, p / 3};
        for (int k = 1; k < 63; k += 7)
            as.push_back((std::uint64_t{1} << k) % p);
        for (int i = 0; i < 300; ++i)
            as.push_back(conv<unsigned long>(RandomBnd(conv<ZZ>(p))));
        for (std::uint64_t a : as) {
            SCOPED_TRACE(std::to_string(a) + " mod " + std::to_string(p));
            std::uint64_t expected = 0;
            const bool invertible = inverse_by_division(expected, a, p);
            ASSERT_EQ(invertible, IsOne(GCD(conv<ZZ>(static_cast<unsigned long>(a)),
                                            conv<ZZ>(static_cast<unsigned long>(p)))));
            // One step at a time, as the kernels take them, then finished.
            InverseSteps steps = inverse_steps(a, p);
            for (int i = 0; i < 3; ++i)
                take_inverse_step(steps);
            std::uint64_t x = p;
            ASSERT_EQ(finish_inverse(x, steps, p), invertible);
            EXPECT_EQ(x, invertible ? expected : p);
            // Steps past the end change nothing.
            take_inverse_step(steps);
            EXPECT_EQ(finish_inverse(x, steps, p), invertible);
        }
    }
}

// Division by a precomputed reciprocal against the 128-bit division, with
// both of its corrections reached, and Shoup's multipliers from it.
TEST(WordMod, DivisionByAReciprocalIsExact) {
    SetSeed(to_ZZ(18));
    std::vector<std::uint64_t> moduli = boundary_primes();
    moduli.insert(moduli.end(), {4, 6, 1UL << 32, 9223372036854775807UL, ~0UL});
    for (std::uint64_t p : moduli) {
        const WordModulus by_p = word_modulus(p);
        for (std::uint64_t q : {0UL, 1UL, p / 2, p - 1})
            EXPECT_EQ(shoup(q, by_p), shoup(q, p)) << q << " mod " << p;
        for (int i = 0; i < 2000; ++i) {
            const std::uint64_t hi = conv<unsigned long>(RandomBnd(conv<ZZ>(by_p.d)));
            const std::uint64_t lo = conv<unsigned long>(RandomBits_ZZ(64));
            const uint128 n = static_cast<uint128>(hi) << 64 | lo;
            std::uint64_t rem = 0;
            EXPECT_EQ(divide(rem, hi, lo, by_p), static_cast<std::uint64_t>(n / by_p.d)) << p;
            EXPECT_EQ(rem, static_cast<std::uint64_t>(n % by_p.d)) << p;
            const std::uint64_t q = conv<unsigned long>(RandomBnd(conv<ZZ>(p)));
            EXPECT_EQ(shoup(q, by_p), shoup(q, p)) << q << " mod " << p;
        }
    }
}

} // namespace
