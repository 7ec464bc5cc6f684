// The portable kernel's rows, for any limb count: also the rows of a kernel
// at the limb counts it has none of its own for. Only files built for
// baseline x86-64 may include this, as their copies of these templates are
// shared by the linker.
#pragma once

#include "kernels/multiword/rows.h"
#include "multiword/limbs.h"

#include <cstddef>

namespace polygcd {

// The most limbs whose rows take two residues at a time (mont_product_pair),
// for p below 2^(64N - 1): 8 to 21 % faster from 2 to 5 limbs. From 6 limbs
// up, and for p of all the limbs' bits, the two residues' unrolled code
// measured level or slower, by as much as 1.8 times with some builds' layout
// of it (bench/HISTORY.md, section 34).
constexpr int paired_up_to = 5;

// r[i] -= q1 b1[i] + q0 b0[i] for i < n, with one reduction a row (Terms =
// 2), or r[i] -= q1 b1[i] (Terms = 1); Wide for p of all N limbs' bits. The
// modulus and the multipliers are copied first: local, they cannot alias
// the row, so they stay in registers. Not inlined: each of the two is then
// compiled as a row of its own, which the narrow one measured faster as.
template <int N, int Terms, bool Wide>
__attribute__((noinline)) void portable_rows_of(limbs::u64 *r, const limbs::u64 *b1,
                                                const limbs::u64 *b0, std::size_t n,
                                                const limbs::u64 *q1_in, const limbs::u64 *q0_in,
                                                const limbs::u64 *p_in, limbs::u64 neg_inv) {
    using namespace limbs;
    u64 p[N], q1[N], q0[N];
    POLYGCD_UNROLL
    for (int i = 0; i < N; ++i) {
        p[i] = p_in[i];
        q1[i] = q1_in[i];
        q0[i] = Terms == 2 ? q0_in[i] : 0;
    }
    std::size_t i = 0;
    if constexpr (N <= paired_up_to && !Wide)
        for (; i + 1 < n; i += 2) {
            u64 c[2 * N], top[2];
            mont_product_pair<N, Terms>(c, top, q1, b1 + i * N, q0,
                                        Terms == 2 ? b0 + i * N : nullptr, p, neg_inv);
            sub_mod_sum<N, Wide>(r + i * N, c, top[0], p);
            sub_mod_sum<N, Wide>(r + (i + 1) * N, c + N, top[1], p);
        }
    for (; i < n; ++i) {
        u64 c[N];
        const u64 top = mont_product<N, Terms>(c, q1, b1 + i * N, q0,
                                               Terms == 2 ? b0 + i * N : nullptr, p, neg_inv);
        sub_mod_sum<N, Wide>(r + i * N, c, top, p);
    }
}

// The rows of a kernel's table.
template <int N, int Terms>
void portable_rows(limbs::u64 *r, std::size_t, const limbs::u64 *b1, const limbs::u64 *b0,
                   std::size_t, std::size_t n, const limbs::u64 *q1, const limbs::u64 *q0,
                   const limbs::u64 *p, limbs::u64 neg_inv) {
    if (limbs::full_width<N>(p))
        portable_rows_of<N, Terms, true>(r, b1, b0, n, q1, q0, p, neg_inv);
    else
        portable_rows_of<N, Terms, false>(r, b1, b0, n, q1, q0, p, neg_inv);
}

} // namespace polygcd
