// The multi-word kernel of AVX-512 IFMA: 52-bit limbs, limb-major, the
// products summed in 52-bit columns with vpmadd52lo/hi, eight coefficients
// a step. Compiled with -mavx512f -mavx512ifma and run only where the
// processor reports both; the tests compile it once more against the
// instructions' model (simd_model.h). Nothing here may use a library's
// inline code (see multiword_rows.h).
#include "kernels/model.h"
#include "kernels/multiword/rows.h"
#include "kernels/word/rows512.h"

#include <cstddef>
#include <cstdint>

namespace polygcd {

namespace {

using u64 = std::uint64_t;

constexpr u64 low52 = (u64{1} << 52) - 1;

// The most limbs for which two groups of eight coefficients go at once: past
// them the two groups' columns no longer fit the 32 vector registers, and
// measure no faster (bench/HISTORY.md, section 10).
constexpr int interleaved_limbs = 4;

// Limb j of eight coefficients from rows of the given stride, at i.
template <int L>
void load(__m512i *v, const u64 *rows, std::size_t stride, std::size_t i, mask8 k) {
    for (int j = 0; j < L; ++j)
        v[j] = _mm512_maskz_loadu_epi64(k, rows + j * stride + i);
}

// Where group g of eight coefficients starts, from the first.
constexpr std::size_t group(int g) { return std::size_t{8} * static_cast<std::size_t>(g); }

// What the rows of one division share: q1, q0 and p broadcast, limb by limb.
template <int L> struct Multipliers { __m512i q1[L], q0[L], p[L], neg_inv; };

// r[i] -= q1 b1[i] + q0 b0[i] mod p (Terms = 2), or r[i] -= q1 b1[i] (Terms =
// 1), for G groups of eight coefficients from i, group g under mask k[g]:
// the products summed in 52-bit columns, one Montgomery reduction for both,
// then r - c, adding p once or twice where it is below 0. Each column sum is a
// chain of dependent multiply-adds; with two groups, two independent chains
// interleave and the multipliers stay busy.
template <int L, int Terms, int G>
inline void groups(const Multipliers<L> &m, u64 *r, std::size_t r_stride, const u64 *b1,
                   const u64 *b0, std::size_t b_stride, std::size_t i, const mask8 *k) {
    const __m512i mask = broadcast(low52);
    const __m512i zero = _mm512_setzero_si512();
    __m512i x1[G][L], x0[G][L], t[G][2 * L + 1];
    for (int g = 0; g < G; ++g) {
        load<L>(x1[g], b1, b_stride, i + group(g), k[g]);
        if (Terms == 2)
            load<L>(x0[g], b0, b_stride, i + group(g), k[g]);
        for (int c = 0; c <= 2 * L; ++c)
            t[g][c] = zero;
    }
    for (int a = 0; a < L; ++a)
        for (int b = 0; b < L; ++b)
            for (int g = 0; g < G; ++g) {
                t[g][a + b] = _mm512_madd52lo_epu64(t[g][a + b], m.q1[a], x1[g][b]);
                t[g][a + b + 1] = _mm512_madd52hi_epu64(t[g][a + b + 1], m.q1[a], x1[g][b]);
                if (Terms == 2) {
                    t[g][a + b] = _mm512_madd52lo_epu64(t[g][a + b], m.q0[a], x0[g][b]);
                    t[g][a + b + 1] = _mm512_madd52hi_epu64(t[g][a + b + 1], m.q0[a], x0[g][b]);
                }
            }
    for (int c = 0; c < L; ++c) {
        __m512i q[G];
        for (int g = 0; g < G; ++g)
            q[g] = _mm512_madd52lo_epu64(zero, t[g][c], m.neg_inv);
        for (int j = 0; j < L; ++j)
            for (int g = 0; g < G; ++g) {
                t[g][c + j] = _mm512_madd52lo_epu64(t[g][c + j], q[g], m.p[j]);
                t[g][c + j + 1] = _mm512_madd52hi_epu64(t[g][c + j + 1], q[g], m.p[j]);
            }
        for (int g = 0; g < G; ++g)
            t[g][c + 1] = _mm512_add_epi64(t[g][c + 1], _mm512_srli_epi64(t[g][c], 52));
    }
    for (int g = 0; g < G; ++g) {
        // c = t[L..2L-1] in [0, 2p), its carries propagated; then r - c.
        __m512i d[L];
        load<L>(d, r, r_stride, i + group(g), k[g]);
        // r - c, r - c + p and r - c + 2p side by side, three independent
        // carry chains, then the first of them not below 0: adding p while
        // below 0, pass after pass, made each chain wait for the one before.
        // Each limb's sum, plus 2^54, is in (0, 2^55), so that its bits from
        // 52 up less 4 are what it carries. What is left above the top limb
        // is 0, or -1 when the sum is below 0 (r - c + p < 2p < 2^(52 L), and
        // r - c + 2p is taken only when r - c + p is below 0).
        const __m512i bias = broadcast(u64{1} << 54), four = broadcast(4);
        __m512i d1[L], d2[L];
        __m512i carry = zero, k0 = zero, k1 = zero, k2 = zero;
        for (int j = 0; j < L; ++j) {
            const __m512i c = _mm512_add_epi64(t[g][L + j], carry);
            carry = _mm512_srli_epi64(c, 52);
            const __m512i base =
                _mm512_add_epi64(_mm512_sub_epi64(d[j], _mm512_and_si512(c, mask)), bias);
            const __m512i v0 = _mm512_add_epi64(base, k0);
            const __m512i v1 = _mm512_add_epi64(_mm512_add_epi64(base, m.p[j]), k1);
            const __m512i v2 =
                _mm512_add_epi64(_mm512_add_epi64(base, _mm512_add_epi64(m.p[j], m.p[j])), k2);
            k0 = _mm512_sub_epi64(_mm512_srli_epi64(v0, 52), four);
            k1 = _mm512_sub_epi64(_mm512_srli_epi64(v1, 52), four);
            k2 = _mm512_sub_epi64(_mm512_srli_epi64(v2, 52), four);
            d[j] = _mm512_and_si512(v0, mask);
            d1[j] = _mm512_and_si512(v1, mask);
            d2[j] = _mm512_and_si512(v2, mask);
        }
        const mask8 below = _mm512_cmpgt_epi64_mask(zero, k0);
        const mask8 below_after_p = _mm512_cmpgt_epi64_mask(zero, k1);
        for (int j = 0; j < L; ++j)
            d[j] = _mm512_mask_blend_epi64(below, d[j],
                                           _mm512_mask_blend_epi64(below_after_p, d1[j], d2[j]));
        for (int j = 0; j < L; ++j)
            _mm512_mask_storeu_epi64(r + j * r_stride + i + group(g), k[g], d[j]);
    }
}

// The rows for i < n: two groups at a time where the registers hold both
// (up to interleaved_limbs), then one, the last under a mask.
template <int L, int Terms>
void submul_rows(u64 *r, std::size_t r_stride, const u64 *b1, const u64 *b0, std::size_t b_stride,
                 std::size_t n, const u64 *q1, const u64 *q0, const u64 *p, u64 neg_inv) {
    Multipliers<L> m;
    for (int j = 0; j < L; ++j) {
        m.q1[j] = broadcast(q1[j]);
        m.q0[j] = broadcast(Terms == 2 ? q0[j] : 0);
        m.p[j] = broadcast(p[j]);
    }
    m.neg_inv = broadcast(neg_inv);
    const mask8 whole[2] = {static_cast<mask8>(0xff), static_cast<mask8>(0xff)};
    std::size_t i = 0;
    if constexpr (L <= interleaved_limbs)
        for (; i + 16 <= n; i += 16)
            groups<L, Terms, 2>(m, r, r_stride, b1, b0, b_stride, i, whole);
    for (; i < n; i += 8) {
        const mask8 k = n - i >= 8 ? static_cast<mask8>(0xff) : tail_mask(n - i);
        groups<L, Terms, 1>(m, r, r_stride, b1, b0, b_stride, i, &k);
    }
}

// L limbs of 52 bits hold p < 2^(52 L - 1): a sum of two products of
// residues then stays below R p, as one Montgomery reduction of it needs.
constexpr int min_limbs = 2, max_limbs = 21;

struct Rows {
    template <int L, int Terms> static constexpr MultiwordRow row() {
        return &submul_rows<L, Terms>;
    }
};

} // namespace

extern const MultiwordKernel POLYGCD_KERNEL_OBJECT(ifma_multiword_kernel) =
    kernel_of<Rows, min_limbs, max_limbs>(POLYGCD_KERNEL_NAME("ifma"), LimbLayout::bits52);

} // namespace polygcd
