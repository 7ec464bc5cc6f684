// The word kernels' row updates, every kernel this processor runs and the
// software models, against the plain arithmetic of word/wordmod.h.
#include "kernels/kernel_models.h"
#include "kernels/word/kernel.h"
#include "support/primes.h"
#include "word/inverse_steps.h"
#include "word/row_form.h"
#include "word/wordmod.h"
#include "word/wordpoly.h"

#include <NTL/ZZ_pX.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace NTL;
using namespace polygcd;

namespace {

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
    moduli.push_back(std::uint64_t{1} << 31);       // the largest with an exact fused quotient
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
    std::vector<std::uint64_t> moduli = boundary_primes();
    moduli.push_back(std::uint64_t{1} << 31); // the largest with an exact fused quotient
    // A prime below 2^31.5 whose largest fused sum, 2p^2 - p - 1 from
    // residues p - 1, a quotient by one high product and a shift gets wrong.
    moduli.push_back(3037000427);
    for (const Kernel *k : testable_kernels())
        for (std::uint64_t p : moduli) {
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

// Rows whose updates leave exactly 0 in every residue, r = q1 b1 + q0 b0:
// the last correction of a row (a negative difference made nonnegative by
// adding p) must leave a zero alone, at every kernel and boundary modulus.
TEST(Kernels, RowsThatCancelLeaveZeros) {
    SetSeed(to_ZZ(19));
    for (const Kernel *k : testable_kernels())
        for (const std::uint64_t p : boundary_primes()) {
            if (64 - __builtin_clzll(p) > k->max_modulus_bits)
                continue;
            SCOPED_TRACE(std::string(k->name) + ", p = " + std::to_string(p));
            ZZ_p::init(conv<ZZ>(static_cast<unsigned long>(p)));
            const std::size_t n = 37;
            const WordPoly b1 = to_WordPoly(random_ZZ_pX(n)), b0 = to_WordPoly(random_ZZ_pX(n));
            const std::uint64_t q1 = 1 + RandomBnd(static_cast<long>(
                                             std::min<std::uint64_t>(p - 1, 1UL << 62))),
                                q0 = p - 1;
            if (b1.size() != n || b0.size() != n)
                continue;
            WordPoly two(n), one(n);
            for (std::size_t i = 0; i < n; ++i) {
                one[i] = mul_mod(q1, b1[i], p);
                two[i] = (one[i] + mul_mod(q0, b0[i], p)) % p;
            }
            k->submul2(two.data(), b1.data(), b0.data(), n, q1, shoup(q1, p), q0, shoup(q0, p), p,
                       nullptr);
            k->submul(one.data(), b1.data(), n, q1, shoup(q1, p), p);
            EXPECT_EQ(two, WordPoly(n, 0));
            EXPECT_EQ(one, WordPoly(n, 0));
        }
}

// The balanced form itself, which the AVX2 rows' multipliers are made in:
// each residue, at the edges of the range and of the form's moduli (2^52 - 47
// the largest prime it serves), as the double of least magnitude, at most
// (p + 1) / 2 = 2^51 - 23 there, and back to the same residue.
TEST(RowForm, BalancedDoublesAreOfLeastMagnitudeAndReadBack) {
    for (const std::uint64_t p : {std::uint64_t{3}, std::uint64_t{4}, std::uint64_t{2147483647},
                                  (std::uint64_t{1} << 50) - 27, (std::uint64_t{1} << 52) - 47,
                                  (std::uint64_t{1} << 52) - 2}) {
        const std::uint64_t half = p / 2;
        for (const std::uint64_t v :
             {std::uint64_t{0}, std::uint64_t{1}, half - 1, half, half + 1, p - 2, p - 1}) {
            SCOPED_TRACE("p = " + std::to_string(p) + ", v = " + std::to_string(v));
            const double x = balanced_double(v, p);
            const double expected = v > half ? -static_cast<double>(p - v) : static_cast<double>(v);
            EXPECT_EQ(x, expected);
            EXPECT_LE(std::fabs(x), static_cast<double>((p + 1) / 2));
            EXPECT_EQ(
                from_form(RowForm::balanced_doubles, to_form(RowForm::balanced_doubles, v, p), p),
                v);
            EXPECT_EQ(from_form(RowForm::words, v, p), v);
        }
    }
    // At 2^52 - 47 the multipliers stay within 2^51.
    const std::uint64_t p = (std::uint64_t{1} << 52) - 47;
    EXPECT_EQ(balanced_double(p / 2 + 1, p), -static_cast<double>(p / 2));
    EXPECT_LE(std::fabs(balanced_double(p / 2, p)), std::ldexp(1.0, 51));
    // A negative zero in a row reads as the residue 0.
    EXPECT_EQ(from_form(RowForm::balanced_doubles, bits_of(-0.0), p), 0u);
}

} // namespace
