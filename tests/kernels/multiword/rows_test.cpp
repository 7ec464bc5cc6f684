// The multi-word kernels' row updates, every kernel this processor runs and
// the software models, against their definition on the library's residues.
#include "kernels/kernel_models.h"
#include "kernels/multiword/kernel.h"
#include "multiword/multiword.h"
#include "support/primes.h"

#include <NTL/ZZ_pX.h>
#include <gtest/gtest.h>

#include <cstdint>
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
        ZZ_pX r, expected;
        SetCoeff(r, n - 1); // zeros, and a 1 on top to keep the row's length
        const ZZ_pX b = random_ZZ_pX(n + 1);
        const ZZ_p q1 = random_ZZ_p(), q0 = random_ZZ_p();
        for (long i = 0; i < n; ++i)
            SetCoeff(expected, i, coeff(r, i) - q1 * coeff(b, i) - q0 * coeff(b, i + 1));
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
            k->submul2[m.limbs](r_rows.limbs.data(), r_rows.stride, b_rows.limbs.data(),
                                b_rows.limbs.data() + next, b_rows.stride, n, q1_of.data(),
                                q0_of.data(), m.p_limbs.data(), m.neg_inv);
            ZZ_pX got;
            conv(got, r_rows, m);
            EXPECT_EQ(got, expected) << k->name << ", p of " << bits << " bits";
        }
    }
}

} // namespace
