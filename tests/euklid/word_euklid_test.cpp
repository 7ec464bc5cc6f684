// euklid on words, every kernel this processor runs and the software models
// of the vector kernels, against the textbook
// remainder loop on the library's big-integer residues; the word writer
// against the library's <<; the primality test against the library's.
#include "compare/library_gcd.h"
#include "modulus/path.h"
#include "euklid/euklid.h"
#include "euklid/euklid_reference.h"
#include "kernels/word/kernel.h"
#include "kernels/kernel_models.h"
#include "process/team.h"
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

std::uint64_t largest_prime_below(std::uint64_t bound) {
    std::uint64_t p = bound - 1;
    while (!ProbPrime(conv<ZZ>(static_cast<unsigned long>(p))))
        --p;
    return p;
}

std::uint64_t smallest_prime_above(std::uint64_t bound) {
    std::uint64_t p = bound + 1;
    while (!ProbPrime(conv<ZZ>(static_cast<unsigned long>(p))))
        ++p;
    return p;
}

// Primes at every width where a kernel's arithmetic changes.
std::vector<std::uint64_t> boundary_primes() {
    const auto two_to = [](int k) { return std::uint64_t{1} << k; };
    return {2, 3, 2147483647, smallest_prime_above(two_to(31)),
            // Either side of 2^31.5, below which the portable kernel reduces
            // its whole fused sum once.
            largest_prime_below(3037000500), smallest_prime_above(3037000499),
            largest_prime_below(two_to(32)), smallest_prime_above(two_to(32)),
            largest_prime_below(two_to(50)), largest_prime_below(two_to(50) - 1000),
            smallest_prime_above(two_to(50)), largest_prime_below(two_to(51)),
            // Either side of 2^52, below which the AVX2 kernel keeps its
            // rows as doubles inside euklid.
            largest_prime_below(two_to(52)), smallest_prime_above(two_to(52)),
            largest_prime_below(two_to(53)), two_to(60) - 93, two_to(61) - 1, two_to(62) - 57,
            smallest_prime_above(two_to(62)), largest_prime_below(two_to(63)),
            largest_prime_below(largest_prime_below(two_to(63)))};
}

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
                EXPECT_EQ(try_euklid(with_two, to_WordPoly(c.a), to_WordPoly(c.b), word_modulus(p, *k),
                                     {}, &two),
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

TEST(WordText, WritesTheBytesOfTheLibrarysOutput) {
    SetSeed(to_ZZ(12));
    for (std::uint64_t p : {2UL, 7UL, 2147483647UL, 9223372036854775783UL}) {
        ZZ_p::init(conv<ZZ>(static_cast<unsigned long>(p)));
        std::vector<ZZ_pX> polys = {ZZ_pX(), ZZ_pX(1), ZZ_pX(-1), random_ZZ_pX(200)};
        // Edge values: 0 inside, p - 1 and 2^63 - 26 (reduced) on top.
        ZZ_pX edges;
        SetCoeff(edges, 3, 0);
        SetCoeff(edges, 2, -1);
        SetCoeff(edges, 4, conv<ZZ_p>(conv<ZZ>("9223372036854775782")));
        SetCoeff(edges, 5, -1);
        polys.push_back(edges);
        for (const ZZ_pX &x : polys)
            EXPECT_EQ(polygcd::text(to_WordPoly(x)), text(x));
    }
}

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

// A row update that takes steps of an inverse as it goes gives the row it
// gives without them, on every length around the vectors' and the steps'
// spacing; the inverse comes out right however many steps the row took, and
// a row of 2000 takes them all (no inverse of a 63-bit residue needs more
// than 92).
TEST(Kernels, RowsTakingStepsOfAnInverseAreTheRowsWithout) {
    SetSeed(to_ZZ(17));
    std::vector<std::uint64_t> moduli = boundary_primes();
    moduli.push_back(2147483647UL * 3);             // composite: some have no inverse
    moduli.push_back((std::uint64_t{1} << 62) + 3); // composite, above 2^32
    moduli.push_back((std::uint64_t{1} << 40) + 2); // even: no Montgomery form
    for (const Kernel *k : testable_kernels())
        for (std::uint64_t p : moduli) {
            if (64 - __builtin_clzll(p) > k->max_modulus_bits)
                continue;
            const auto residue = [&] { return conv<unsigned long>(RandomBnd(conv<ZZ>(p))); };
            for (std::size_t n : {0, 1, 2, 3, 7, 8, 15, 16, 17, 31, 32, 33, 100, 2000}) {
                SCOPED_TRACE(std::string(k->name) + ", p = " + std::to_string(p) +
                             ", n = " + std::to_string(n));
                WordPoly r(n), b1(n), b0(n);
                for (std::size_t i = 0; i < n; ++i) {
                    r[i] = residue();
                    b1[i] = residue();
                    b0[i] = residue();
                }
                const std::uint64_t q1 = residue(), q0 = residue(), a = residue();
                WordPoly expected = r;
                for (std::size_t i = 0; i < n; ++i) {
                    const std::uint64_t t = (mul_mod(q1, b1[i], p) + mul_mod(q0, b0[i], p)) % p;
                    expected[i] = (expected[i] + p - t) % p;
                }
                // On words, and again on the kernel's own form where it
                // keeps one for p.
                std::vector<RowForm> forms = {RowForm::words};
                if (row_form(*k, p) != RowForm::words)
                    forms.push_back(row_form(*k, p));
                for (const RowForm form : forms) {
                    const bool own = form != RowForm::words;
                    WordPoly x1 = b1, x0 = b0, y = r;
                    to_form(form, x1, p);
                    to_form(form, x0, p);
                    to_form(form, y, p);
                    InverseSteps steps = inverse_steps(a, p);
                    (own ? k->in_form->submul2 : k->submul2)(y.data(), x1.data(), x0.data(), n, q1,
                                                             shoup(q1, p), q0, shoup(q0, p), p,
                                                             &steps);
                    from_form(form, y, p);
                    EXPECT_EQ(y, expected) << (own ? "in the kernel's form" : "on words");
                    if (n == 2000) {
                        EXPECT_TRUE(inverse_steps_done(steps));
                    }
                    std::uint64_t x = 0;
                    const bool invertible = IsOne(GCD(conv<ZZ>(static_cast<unsigned long>(a)),
                                                      conv<ZZ>(static_cast<unsigned long>(p))));
                    ASSERT_EQ(finish_inverse(x, steps, p), invertible);
                    if (invertible) {
                        EXPECT_LT(x, p);
                        EXPECT_EQ(mul_mod(x, a, p), 1U);
                    }
                }
            }
        }
}

// Rows of the largest residues and the smallest and largest multipliers,
// where an intermediate sum is at its largest: a carry lost or a bound
// misjudged at some width shows here first.
TEST(Kernels, RowsAtTheExtremesOfTheirRange) {
    for (const Kernel *k : testable_kernels())
        for (std::uint64_t p : boundary_primes()) {
            if (64 - __builtin_clzll(p) > k->max_modulus_bits)
                continue;
            const std::uint64_t top = p - 1, half = p / 2;
            for (const auto &[q1, q0] :
                 {std::pair{std::uint64_t{0}, std::uint64_t{0}},
                  std::pair{std::uint64_t{1}, std::uint64_t{0}}, std::pair{top, top},
                  std::pair{std::uint64_t{0}, top}, std::pair{half, half + 1}})
                for (const std::uint64_t fill : {top, std::uint64_t{0}, half}) {
                    SCOPED_TRACE(std::string(k->name) + ", p = " + std::to_string(p) +
                                 ", q1 = " + std::to_string(q1) + ", q0 = " + std::to_string(q0) +
                                 ", residues " + std::to_string(fill));
                    const std::size_t n = 37;
                    WordPoly r(n, fill), b1(n, top), b0(n, top), single(n, fill);
                    const std::uint64_t t = (mul_mod(q1, top, p) + mul_mod(q0, top, p)) % p;
                    const WordPoly expected(n, (fill + p - t) % p);
                    k->submul2(r.data(), b1.data(), b0.data(), n, q1, shoup(q1, p), q0,
                               shoup(q0, p), p, nullptr);
                    EXPECT_EQ(r, expected);
                    k->submul(single.data(), b1.data(), n, q1, shoup(q1, p), p);
                    EXPECT_EQ(single, WordPoly(n, (fill + p - mul_mod(q1, top, p)) % p));
                }
        }
}

// Rows held in a kernel's own form, at the extremes of what that form holds:
// balanced doubles of magnitude (p + 1) / 2, which an update may leave and
// the next then reads, (p - 1) / 2, both zeros, and the multipliers at their
// extremes. Each result must be the residue, and within the form's bound
// again.
TEST(Kernels, RowsInTheirOwnFormAtTheExtremes) {
    SetSeed(to_ZZ(18));
    std::vector<std::uint64_t> moduli = boundary_primes();
    moduli.push_back((std::uint64_t{1} << 40) + 2); // even
    moduli.push_back((std::uint64_t{1} << 50) - 1); // odd, composite
    int checked = 0;
    for (const Kernel *k : testable_kernels())
        for (const std::uint64_t p : moduli) {
            if (row_form(*k, p) != RowForm::balanced_doubles)
                continue;
            const auto half_up = static_cast<double>((p + 1) / 2);
            const auto half_down = static_cast<double>(p / 2);
            const double extremes[] = {half_up, -half_up, half_down, -half_down, 0.0, -0.0, 1.0};
            const auto residue = [&](double x) {
                const auto v = static_cast<std::int64_t>(x) % static_cast<std::int64_t>(p);
                return static_cast<std::uint64_t>(v < 0 ? v + static_cast<std::int64_t>(p) : v);
            };
            const std::uint64_t top = p - 1, half = p / 2;
            for (const auto &[q1, q0] :
                 {std::pair{std::uint64_t{0}, std::uint64_t{0}}, std::pair{top, top},
                  std::pair{half, half + 1}, std::pair{half + 1, half},
                  std::pair{std::uint64_t{1}, top}})
                for (const double fill : extremes) {
                    SCOPED_TRACE(std::string(k->name) + ", p = " + std::to_string(p) +
                                 ", q1 = " + std::to_string(q1) + ", q0 = " + std::to_string(q0) +
                                 ", rows of " + std::to_string(fill));
                    // 37 residues: whole vectors and a part of one; every
                    // pair of extremes meets in b1 and b0 along the row.
                    const std::size_t n = 37;
                    WordPoly r(n), b1(n), b0(n), single;
                    for (std::size_t i = 0; i < n; ++i) {
                        r[i] = bits_of(fill);
                        b1[i] = bits_of(extremes[i % 7]);
                        b0[i] = bits_of(extremes[i / 7 % 7]);
                    }
                    single = r;
                    WordPoly expected(n), expected_single(n);
                    for (std::size_t i = 0; i < n; ++i) {
                        const std::uint64_t t1 = mul_mod(q1, residue(double_of(b1[i])), p);
                        const std::uint64_t t =
                            (t1 + mul_mod(q0, residue(double_of(b0[i])), p)) % p;
                        expected[i] = (residue(fill) + p - t) % p;
                        expected_single[i] = (residue(fill) + p - t1) % p;
                    }
                    k->in_form->submul2(r.data(), b1.data(), b0.data(), n, q1, shoup(q1, p), q0,
                                        shoup(q0, p), p, nullptr);
                    k->in_form->submul(single.data(), b1.data(), n, q1, shoup(q1, p), p);
                    for (const auto &[got, want] :
                         {std::pair{&r, &expected}, std::pair{&single, &expected_single}})
                        for (std::size_t i = 0; i < n; ++i) {
                            const double x = double_of((*got)[i]);
                            EXPECT_EQ(x, std::nearbyint(x)) << i;
                            EXPECT_LE(std::fabs(x), half_up) << i;
                            EXPECT_EQ(residue(x), (*want)[i]) << i;
                        }
                    ++checked;
                }
        }
#if defined(POLYGCD_X86_KERNELS)
    EXPECT_GT(checked, 0); // the AVX2 model keeps its rows as balanced doubles
#endif
}

// The kernel for a modulus, by its width, among the kernels a processor
// runs: AVX-512's one-product path below 2^32, IFMA up to its 50 bits,
// AVX-512 above, AVX2 where there is no AVX-512; on arm64, NEON below 2^50;
// the scalar kernel where nothing else runs.
TEST(KernelChoice, TheFastestForEachWidth) {
    EXPECT_EQ(&fastest_for(31, {&scalar_kernel}), &scalar_kernel);
    EXPECT_EQ(&fastest_for(63, {&scalar_kernel}), &scalar_kernel);
#if defined(POLYGCD_X86_KERNELS)
    const std::vector<const Kernel *> all = {&scalar_kernel, &avx2_kernel, &avx512_kernel,
                                             &ifma_kernel};
    const std::vector<const Kernel *> no_ifma = {&scalar_kernel, &avx512_kernel};
    const std::pair<int, const Kernel *> with_ifma[] = {
        {2, &avx512_kernel}, {31, &avx512_kernel}, {32, &avx512_kernel}, {33, &ifma_kernel},
        {50, &ifma_kernel},  {51, &avx512_kernel}, {63, &avx512_kernel}};
    for (const auto &[bits, kernel] : with_ifma)
        EXPECT_STREQ(fastest_for(bits, all).name, kernel->name) << bits << " bits";
    for (int bits : {2, 32, 40, 63}) {
        EXPECT_STREQ(fastest_for(bits, no_ifma).name, "avx512") << bits << " bits";
        EXPECT_STREQ(fastest_for(bits, {&scalar_kernel, &avx2_kernel}).name, "avx2") << bits;
    }
#endif
#if defined(POLYGCD_ARM64_KERNELS)
    const std::vector<const Kernel *> arm64 = {&scalar_kernel, &neon_kernel};
    for (int bits : {2, 31, 32, 33, 50})
        EXPECT_STREQ(fastest_for(bits, arm64).name, "neon") << bits << " bits";
    for (int bits : {51, 63})
        EXPECT_STREQ(fastest_for(bits, arm64).name, "scalar") << bits << " bits";
#endif
    // Whatever this processor runs, the kernel for a modulus is exact for it.
    for (std::uint64_t p : boundary_primes())
        EXPECT_GE(kernel_for_modulus(p).max_modulus_bits, 64 - __builtin_clzll(p)) << p;
}

// The first line's two paths give the same monic GCD: NTL's zz_pX for primes
// below 2^60, its ZZ_pX otherwise.
TEST(LibraryGcd, WordAndBigIntegerPathsAgree) {
    SetSeed(to_ZZ(14));
    for (std::uint64_t p : boundary_primes()) {
        ZZ_p::init(conv<ZZ>(static_cast<unsigned long>(p)));
        const ZZ_pX g = random_ZZ_pX(6), a = g * random_ZZ_pX(80), b = g * random_ZZ_pX(50);
        const ModulusPath path = modulus_path(p);
        EXPECT_EQ(polygcd::text(library_gcd(to_WordPoly(a), to_WordPoly(b), path)),
                  text(GCD(a, b)))
            << p;
        EXPECT_EQ(path.library_on_words, p < (std::uint64_t{1} << 60)) << p;
    }
    EXPECT_FALSE(modulus_path(std::uint64_t{6}).library_on_words);
}

} // namespace
