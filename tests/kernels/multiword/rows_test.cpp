// The multi-word kernels' row updates, every kernel this processor runs and
// the software models, against their definition on the library's residues.
#include "kernels/kernel_models.h"
#include "kernels/multiword/kernel.h"
#include "multiword/multiword.h"
#include "support/primes.h"

#include <NTL/ZZ_pX.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace NTL;
using namespace polygcd;

namespace {

// One two-term row update of every kernel against its definition on the
// library's residues, where r is 0: there the last subtraction of the AVX2
// rows needs r - c + 2p wherever c passes p, which these moduli, ten bits
// below a boundary of 46-bit limbs, make rare (one coefficient in about 2^11):
// too rare for euklid's tests to meet, and so taken on a row of 40000.
TEST(MultiwordKernel, ARowOfZerosLessTwoProducts) {
    SetSeed(to_ZZ(24));
    const long n = 40000;
    for (long bits : {128L, 266L, 542L}) {
        const ZZ p = prime_at_or_below(power2_ZZ(bits) - 1);
        ZZ_p::init(p);
        ZZ_pX r, expected, expected_one;
        SetCoeff(r, n - 1); // zeros, and a 1 on top to keep the row's length
        const ZZ_pX b = random_ZZ_pX(n + 1);
        const ZZ_p q1 = random_ZZ_p(), q0 = random_ZZ_p();
        for (long i = 0; i < n; ++i) {
            SetCoeff(expected, i, coeff(r, i) - q1 * coeff(b, i) - q0 * coeff(b, i + 1));
            SetCoeff(expected_one, i, coeff(r, i) - q1 * coeff(b, i));
        }
        for (const MultiwordKernel *k : testable_multiword_kernels()) {
            const MultiwordModulus m = multiword_modulus(p, k->layout);
            if (m.limbs < k->min_limbs || m.limbs > k->max_limbs)
                continue;
            MultiwordPoly r_rows, b_rows, q1_limbs, q0_limbs;
            conv(r_rows, r, m);
            conv(b_rows, b, m);
            conv(q1_limbs, ZZ_pX(q1), m);
            conv(q0_limbs, ZZ_pX(q0), m);
            // Limb j of coefficient i at i + j stride (limb-major) or i
            // limbs + j.
            const bool limb_major = k->layout != LimbLayout::bits64;
            std::vector<std::uint64_t> q1_of(static_cast<std::size_t>(m.limbs)),
                q0_of(q1_of.size());
            for (std::size_t j = 0; j < q1_of.size(); ++j) {
                q1_of[j] = q1_limbs.limbs[limb_major ? j * q1_limbs.stride : j];
                q0_of[j] = q0_limbs.limbs[limb_major ? j * q0_limbs.stride : j];
            }
            const std::size_t next = limb_major ? 1 : static_cast<std::size_t>(m.limbs);
            MultiwordPoly one_rows = r_rows;
            k->submul2[m.limbs](r_rows.limbs.data(), r_rows.stride, b_rows.limbs.data(),
                                b_rows.limbs.data() + next, b_rows.stride, n, q1_of.data(),
                                q0_of.data(), m.p_limbs.data(), m.neg_inv);
            ZZ_pX got;
            conv(got, r_rows, m);
            EXPECT_EQ(got, expected) << k->name << ", p of " << bits << " bits";
            // And less one product, the other way of the row's last subtraction.
            k->submul[m.limbs](one_rows.limbs.data(), one_rows.stride, b_rows.limbs.data(), nullptr,
                               b_rows.stride, n, q1_of.data(), nullptr, m.p_limbs.data(),
                               m.neg_inv);
            conv(got, one_rows, m);
            EXPECT_EQ(got, expected_one) << k->name << ", one term, p of " << bits << " bits";
        }
    }
}

// Rows of 64-bit limbs where p takes all their bits: a sum of two products
// then reduces to almost 3p, past the limbs, and takes up to three additions
// of p back. The extremes, residues p - 1 and p - 2, against the definition
// on the limbs themselves, r - (q1 b1 + q0 b0) / 2^(64N) mod p.
TEST(MultiwordKernel, RowsOfModuliOfAllTheLimbsBits) {
    const ZZ moduli[] = {
        power2_ZZ(64) - 59, // one limb
        power2_ZZ(63) + 29,
        prime_at_or_below(power2_ZZ(128) - 1),
        prime_at_or_below(power2_ZZ(192) - 1),
        power2_ZZ(256) - power2_ZZ(224) + power2_ZZ(192) + power2_ZZ(96) - 1, // P-256
        power2_ZZ(256) - power2_ZZ(32) - 977,                                 // secp256k1
        prime_at_or_below(power2_ZZ(576) - 1),
        prime_at_or_below(power2_ZZ(1024) - 1),
    };
    SetSeed(to_ZZ(31));
    for (const ZZ &p : moduli) {
        const MultiwordModulus m = multiword_modulus(p, LimbLayout::bits64);
        ASSERT_EQ(64L * m.limbs, NumBits(p)) << p;
        const auto n = static_cast<std::size_t>(m.limbs);
        const auto limbs_of = [&](const ZZ &x) {
            std::vector<std::uint64_t> w(n);
            BytesFromZZ(reinterpret_cast<unsigned char *>(w.data()), x, 8L * m.limbs);
            return w;
        };
        const ZZ r_inverse = InvMod(power2_ZZ(64 * m.limbs) % p, p);
        const std::vector<ZZ> values = {p - 1, p - 2, RandomBnd(p), ZZ(1)};
        // Rows of every value of b1 against every value of b0, for each pair
        // of multipliers and each r.
        std::vector<std::uint64_t> b1, b0;
        for (const ZZ &x : values)
            for (const ZZ &y : values) {
                for (std::uint64_t w : limbs_of(x))
                    b1.push_back(w);
                for (std::uint64_t w : limbs_of(y))
                    b0.push_back(w);
            }
        const std::size_t row = values.size() * values.size();
        for (const ZZ &q1 : values)
            for (const ZZ &q0 : {p - 1, RandomBnd(p)})
                for (const ZZ &r0 : {ZZ(0), p - 1}) {
                    for (const MultiwordKernel *k : testable_multiword_kernels()) {
                        if (k->layout != LimbLayout::bits64 || m.limbs < k->min_limbs ||
                            m.limbs > k->max_limbs)
                            continue;
                        for (int terms : {1, 2}) {
                            std::vector<std::uint64_t> r;
                            for (std::size_t i = 0; i < row; ++i)
                                for (std::uint64_t w : limbs_of(r0))
                                    r.push_back(w);
                            (terms == 2 ? k->submul2 : k->submul)[m.limbs](
                                r.data(), 0, b1.data(), b0.data(), 0, row, limbs_of(q1).data(),
                                limbs_of(q0).data(), m.p_limbs.data(), m.neg_inv);
                            for (std::size_t i = 0; i < row; ++i) {
                                const ZZ x = values[i / values.size()],
                                         y = values[i % values.size()];
                                ZZ sum = q1 * x;
                                if (terms == 2)
                                    sum += q0 * y;
                                const ZZ expected = (r0 - sum * r_inverse) % p;
                                ZZ got;
                                ZZFromBytes(got, reinterpret_cast<const unsigned char *>(&r[i * n]),
                                            8L * m.limbs);
                                EXPECT_EQ(got, expected)
                                    << k->name << ", " << terms << " terms, p of " << NumBits(p)
                                    << " bits, coefficient " << i;
                            }
                        }
                    }
                }
    }
}

// The ADX rows' last carry: where the carry flag's chain ends on a limb of
// the running sum that is 2^64 - 1, its carry goes one limb higher. Random
// residues almost never meet that; these do, in one of a pass's ends (found
// by a model of the two carry chains over limbs of 0, 1, 2^63 and 2^64 - 1
// and random ones). Against the portable rows, on the same limbs.
TEST(MultiwordKernel, TheAdxRowsCarryPastALimbOfOnes) {
    const struct {
        int limbs;
        const char *p, *b1, *b0, *q1, *q0;
    } cases[] = {
        {2, "170141183460469231731687303715884105727", "61878283294972122018144913225861300223",
         "170141183460469231722463931679029329921", "170141183460469231731687303715884105726",
         "170141183460469231704017187605319778304"},
        {3, "3138550867693340381917894711603833208041954350195162480641",
         "340282366920938463426481119284349108225",
         "2743286724318599403915757264591079176320326336843970772990",
         "3138550867693340381917894711603833208032730978158307704830",
         "3138550867693340381577612344682894744633919974984522924029"},
        {4, "57896044618658097711785492504343953926464851149359812787997104700240680714239",
         "57896044618658097708837555505428232557227512414465640553306568837185291601556",
         "17140798001212007992957154445848932991011900422031491822207362181060465000446",
         "12018144443956589890347511113404725081094107255477081473022",
         "57896044618658097705508390768957273162969344093073084835358123863208414412802"},
    };
    const MultiwordKernel *adx = nullptr;
    for (const MultiwordKernel *k : runnable_multiword_kernels())
        if (std::string(k->name) == "adx")
            adx = k;
    if (adx == nullptr)
        GTEST_SKIP() << "this processor has no ADX";
    for (const auto &c : cases) {
        const auto n = static_cast<std::size_t>(c.limbs);
        const auto limbs_of = [&](const char *decimal) {
            std::vector<std::uint64_t> x(n);
            ZZ v = conv<ZZ>(decimal);
            for (std::size_t i = 0; i < n; ++i) {
                x[i] = conv<unsigned long>(v % power2_ZZ(64));
                v >>= 64;
            }
            return x;
        };
        const std::vector<std::uint64_t> p = limbs_of(c.p), b1 = limbs_of(c.b1),
                                         b0 = limbs_of(c.b0), q1 = limbs_of(c.q1),
                                         q0 = limbs_of(c.q0);
        // -p^-1 mod 2^64, by Newton's steps from p itself (p p = 1 mod 8).
        std::uint64_t inverse = p[0];
        for (int i = 0; i < 5; ++i)
            inverse *= 2 - p[0] * inverse;
        const std::uint64_t neg_inv = 0 - inverse;
        for (const std::uint64_t fill : {std::uint64_t{0}, std::uint64_t{1}}) {
            std::vector<std::uint64_t> r(n, 0), portable(n, 0);
            r[0] = portable[0] = fill;
            adx->submul2[c.limbs](r.data(), 0, b1.data(), b0.data(), 0, 1, q1.data(), q0.data(),
                                  p.data(), neg_inv);
            scalar_multiword_kernel.submul2[c.limbs](portable.data(), 0, b1.data(), b0.data(), 0, 1,
                                                     q1.data(), q0.data(), p.data(), neg_inv);
            EXPECT_EQ(r, portable) << c.limbs << " limbs";
        }
    }
}

} // namespace
