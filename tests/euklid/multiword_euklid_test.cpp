// euklid on multi-word residues, every kernel this processor runs and the
// software model of the IFMA one, against the textbook remainder loop on the
// library's big integers, coefficient for coefficient, across limb counts.
#include "euklid/euklid.h"
#include "euklid/euklid_reference.h"
#include "euklid/multiword_euklid.h"
#include "kernels/kernel_models.h"
#include "kernels/multiword/kernel.h"
#include "multiword/multiword.h"
#include "support/primes.h"

#include <NTL/ZZ_pX.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace NTL;
using namespace polygcd;

namespace {

ZZ prime_above(const ZZ &n) { return NextPrime(n + 1); }

// Primes of every width the loop serves: the named ones users meet, and
// those just below and above limb boundaries (2^(64k - 1), 2^(52k - 1) and
// 2^(46k - 1), where a coefficient takes one more limb of 64, 52 or 46
// bits), and just below 2^(64k), 2^(52k) and 2^(46k), the widest of those
// that take k + 1 limbs.
std::vector<ZZ> multiword_primes() {
    std::vector<ZZ> primes = {
        power2_ZZ(63) + 29,
        power2_ZZ(64) - 59,
        power2_ZZ(64) + 13,
        power2_ZZ(89) - 1,
        power2_ZZ(127) - 1,
        power2_ZZ(128) + 51,
        power2_ZZ(192) - power2_ZZ(64) - 1,                                   // P-192
        power2_ZZ(256) - power2_ZZ(224) + power2_ZZ(192) + power2_ZZ(96) - 1, // P-256
        power2_ZZ(255) - 19,
        power2_ZZ(521) - 1,
        // The widest with seven limbs of 46 bits, and the narrowest with eight.
        prime_at_or_below(power2_ZZ(321) - 1),
        prime_above(power2_ZZ(321)),
        prime_at_or_below(power2_ZZ(1024) - 1),               // a 1024-bit prime
        prime_at_or_below(power2_ZZ(max_multiword_bits) - 1), // the widest served
    };
    for (long width : {64L, 52L, 46L})
        for (long k = 2; k * width - 1 <= max_multiword_bits; k += 3) {
            if (k * width - 1 >= 64)
                primes.push_back(prime_at_or_below(power2_ZZ(k * width - 1) - 1));
            if (k * width - 1 < max_multiword_bits)
                primes.push_back(prime_above(power2_ZZ(k * width - 1)));
            // The top of k limbs' bits, which takes k + 1 limbs.
            if (k * width <= max_multiword_bits)
                primes.push_back(prime_at_or_below(power2_ZZ(k * width) - 1));
        }
    return primes;
}

struct Check {
    std::string name;
    ZZ_pX a, b;
};

std::vector<Check> pairs_for_the_modulus(long length) {
    std::vector<Check> checks;
    const auto add = [&](std::string name, const ZZ_pX &a, const ZZ_pX &b) {
        checks.push_back({name, a, b});
        checks.push_back({name + ", swapped", b, a});
    };
    const ZZ_pX g = random_ZZ_pX(4);
    add("random", random_ZZ_pX(length), random_ZZ_pX(length));
    add("planted factor", g * random_ZZ_pX(length / 2), g * random_ZZ_pX(length / 2 - 3));
    for (long d : {1L, 2L, 5L}) {
        const auto [a, b] = pair_with_quotients(g, std::vector<long>(6, d));
        add("quotients of degree " + std::to_string(d), a, b);
    }
    const auto [a, b] = pair_with_quotients(g, {30, 1, 2, 1, 3, 1});
    add("a long first quotient", a, b);
    add("zero and zero", ZZ_pX(), ZZ_pX());
    add("zero and a polynomial", ZZ_pX(), random_ZZ_pX(7));
    add("a constant", ZZ_pX(random_ZZ_p() + 1), random_ZZ_pX(7));
    // Residues at the top of the range, where a carry or a final
    // subtraction shows.
    ZZ_pX top, next;
    for (long i = 0; i < 12; ++i) {
        SetCoeff(top, i, -1 - (i % 3));
        SetCoeff(next, i, i % 2 ? ZZ_p(-1) : ZZ_p(1));
    }
    add("residues near p", top, next);
    return checks;
}

TEST(MultiwordEuklid, MatchesTheTextbookLoopCoefficientForCoefficient) {
    SetSeed(to_ZZ(21));
    for (const ZZ &p : multiword_primes()) {
        ZZ_p::init(p);
        ASSERT_TRUE(multiword_serves(p)) << p;
        for (const Check &c : pairs_for_the_modulus(NumBits(p) > 300 ? 24 : 60)) {
            ZZ_pX expected;
            ASSERT_TRUE(reference_euklid(expected, c.a, c.b));
            EXPECT_EQ(euklid(c.a, c.b), expected);
            for (const MultiwordKernel *k : testable_multiword_kernels()) {
                SCOPED_TRACE(c.name + ", p of " + std::to_string(NumBits(p)) + " bits, kernel " +
                             k->name);
                ZZ_pX x;
                ASSERT_TRUE(try_euklid(x, c.a, c.b, *k));
                EXPECT_EQ(text(x), text(expected));
            }
        }
    }
}

// Under a composite modulus the sequence stops at the same divisor as the
// textbook loop, or runs through where that does. 2^64 is even, so it goes to
// the big-integer loop, which must stop there too.
TEST(MultiwordEuklid, CompositeModuliStopAtTheSameStep) {
    SetSeed(to_ZZ(22));
    int stopped = 0, through = 0, late_stops = 0;
    // Each with a factor, for a planted leading coefficient without inverse.
    const std::vector<std::pair<ZZ, ZZ>> composites = {
        {power2_ZZ(64) + 1, to_ZZ(274177)},
        {(power2_ZZ(61) - 1) * (power2_ZZ(89) - 1), power2_ZZ(61) - 1},
        {to_ZZ(3) * (power2_ZZ(127) - 1), to_ZZ(3)},
        {to_ZZ(65537) * (power2_ZZ(255) - 19), to_ZZ(65537)},
        // Wider than 2^308, where the inverse that two divisors' come from is
        // GMP's: where it has none, the first divisor's may still exist.
        {to_ZZ(3) * (power2_ZZ(521) - 1), to_ZZ(3)}};
    for (const auto &[p, factor] : composites) {
        ZZ_p::init(p);
        ASSERT_TRUE(multiword_serves(p)) << p;
        std::vector<Check> checks = pairs_for_the_modulus(30);
        ZZ_pX planted = random_ZZ_pX(10);
        SetCoeff(planted, 10, conv<ZZ_p>(factor));
        checks.push_back({"planted non-invertible", random_ZZ_pX(20), planted});
        // A sequence that stops at a divisor of high degree, whose leading
        // coefficient's inverse is taken with the one of the divisor before.
        for (int tries = 0; tries < 100; ++tries) {
            const ZZ_pX a = random_ZZ_pX(50), b = random_ZZ_pX(49);
            ZZ_pX x;
            if (!reference_euklid(x, a, b) && deg(x) >= 20 && deg(x) < 47) {
                checks.push_back({"stops at a divisor of degree " + std::to_string(deg(x)), a, b});
                ++late_stops;
                break;
            }
        }
        for (const Check &c : checks) {
            std::ostringstream name;
            name << c.name << ", p = " << p;
            SCOPED_TRACE(name.str());
            ZZ_pX expected;
            const bool ok = reference_euklid(expected, c.a, c.b);
            (ok ? through : stopped) += 1;
            for (const MultiwordKernel *k : testable_multiword_kernels()) {
                SCOPED_TRACE(k->name);
                ZZ_pX x;
                EXPECT_EQ(try_euklid(x, c.a, c.b, *k), ok);
                EXPECT_EQ(text(x), text(expected));
            }
        }
    }
    EXPECT_GT(stopped, 3);
    EXPECT_GT(through, 10);
    EXPECT_GT(late_stops, 0);
}

// Past the widest modulus, euklid runs the big-integer loop; its result is
// still the textbook one. (So it does for an even modulus, through the
// program: see the black-box tests.)
TEST(MultiwordEuklid, TheLibraryLoopServesTheRest) {
    SetSeed(to_ZZ(23));
    for (const ZZ &p : {NextPrime(power2_ZZ(max_multiword_bits)), power2_ZZ(4253) - 1}) {
        ZZ_p::init(p);
        EXPECT_FALSE(multiword_serves(p));
        const ZZ_pX g = random_ZZ_pX(3), a = g * random_ZZ_pX(12), b = g * random_ZZ_pX(9);
        ZZ_pX expected;
        ASSERT_TRUE(reference_euklid(expected, a, b));
        EXPECT_EQ(euklid(a, b), expected);
    }
}

} // namespace
