// The multi-word kernel of AVX-512 IFMA: 52-bit limbs, limb-major, the
// products summed in 52-bit columns with vpmadd52lo/hi, eight coefficients
// a step. Compiled with -mavx512f -mavx512ifma and run only where the
// processor reports both; the tests compile it once more against the
// instructions' model (simd_model.h). Nothing here may use a library's
// inline code (see multiword_rows.h).
#include "kernels/multiword_rows.h"
#include "kernels/rows512.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace polygcd {

namespace {

using u64 = std::uint64_t;

constexpr u64 low52 = (u64{1} << 52) - 1;

// Limb j of eight coefficients from rows of the given stride, at i.
template <int L>
void load(__m512i *v, const u64 *rows, std::size_t stride, std::size_t i, mask8 k) {
    for (int j = 0; j < L; ++j)
        v[j] = _mm512_maskz_loadu_epi64(k, rows + j * stride + i);
}

// r[i] -= q1 b1[i] + q0 b0[i] mod p for i < n (Terms = 2), or r[i] -= q1 b1[i]
// (Terms = 1): the products summed in 52-bit columns, one Montgomery
// reduction for both, then r - c with p added once or twice while below 0.
template <int L, int Terms>
void submul_rows(u64 *r, std::size_t r_stride, const u64 *b1, const u64 *b0, std::size_t b_stride,
                 std::size_t n, const u64 *q1, const u64 *q0, const u64 *p, u64 neg_inv_in) {
    __m512i vq1[L], vq0[L], vp[L];
    for (int j = 0; j < L; ++j) {
        vq1[j] = broadcast(q1[j]);
        vq0[j] = broadcast(Terms == 2 ? q0[j] : 0);
        vp[j] = broadcast(p[j]);
    }
    const __m512i neg_inv = broadcast(neg_inv_in), mask = broadcast(low52);
    const __m512i zero = _mm512_setzero_si512();
    for (std::size_t i = 0; i < n; i += 8) {
        const mask8 k = n - i >= 8 ? static_cast<mask8>(0xff) : tail_mask(n - i);
        __m512i x1[L], x0[L], t[2 * L + 1];
        load<L>(x1, b1, b_stride, i, k);
        if (Terms == 2)
            load<L>(x0, b0, b_stride, i, k);
        for (int c = 0; c <= 2 * L; ++c)
            t[c] = zero;
        for (int a = 0; a < L; ++a)
            for (int b = 0; b < L; ++b) {
                t[a + b] = _mm512_madd52lo_epu64(t[a + b], vq1[a], x1[b]);
                t[a + b + 1] = _mm512_madd52hi_epu64(t[a + b + 1], vq1[a], x1[b]);
                if (Terms == 2) {
                    t[a + b] = _mm512_madd52lo_epu64(t[a + b], vq0[a], x0[b]);
                    t[a + b + 1] = _mm512_madd52hi_epu64(t[a + b + 1], vq0[a], x0[b]);
                }
            }
        for (int c = 0; c < L; ++c) {
            const __m512i q = _mm512_madd52lo_epu64(zero, t[c], neg_inv);
            for (int j = 0; j < L; ++j) {
                t[c + j] = _mm512_madd52lo_epu64(t[c + j], q, vp[j]);
                t[c + j + 1] = _mm512_madd52hi_epu64(t[c + j + 1], q, vp[j]);
            }
            t[c + 1] = _mm512_add_epi64(t[c + 1], _mm512_srli_epi64(t[c], 52));
        }
        // c = t[L..2L-1] in [0, 2p), its carries propagated; then r - c.
        __m512i d[L];
        load<L>(d, r, r_stride, i, k);
        // The borrow is 0 or 1: a limb difference below 0 has its top bit
        // set, and its low 52 bits are the limb, 2^52 up.
        __m512i carry = zero, borrow = zero;
        for (int j = 0; j < L; ++j) {
            const __m512i c = _mm512_add_epi64(t[L + j], carry);
            carry = _mm512_srli_epi64(c, 52);
            const __m512i v =
                _mm512_sub_epi64(_mm512_sub_epi64(d[j], _mm512_and_si512(c, mask)), borrow);
            borrow = _mm512_srli_epi64(v, 63);
            d[j] = _mm512_and_si512(v, mask);
        }
        // Below 0 (a borrow out of the top limb): add p, and once more if
        // that did not carry out of the top limb.
        for (int round = 0; round < 2; ++round) {
            const mask8 below = _mm512_cmpgt_epi64_mask(borrow, zero);
            __m512i up = zero;
            for (int j = 0; j < L; ++j) {
                const __m512i v =
                    _mm512_add_epi64(_mm512_mask_add_epi64(d[j], below, d[j], vp[j]), up);
                up = _mm512_srli_epi64(v, 52);
                d[j] = _mm512_and_si512(v, mask);
            }
            borrow = _mm512_mask_sub_epi64(borrow, below, borrow, up);
        }
        for (int j = 0; j < L; ++j)
            _mm512_mask_storeu_epi64(r + j * r_stride + i, k, d[j]);
    }
}

// L limbs of 52 bits hold p < 2^(52 L - 1): a sum of two products of
// residues then stays below R p, as one Montgomery reduction of it needs.
constexpr int min_limbs = 2, max_limbs = 21;

template <int L, int Terms> constexpr MultiwordRow row() {
    if constexpr (L >= min_limbs && L <= max_limbs)
        return &submul_rows<L, Terms>;
    else
        return nullptr;
}

template <std::size_t... L>
constexpr MultiwordKernel kernel(const char *name, std::index_sequence<L...>) {
    return {name,
            LimbLayout::bits52,
            min_limbs,
            max_limbs,
            {row<static_cast<int>(L), 1>()...},
            {row<static_cast<int>(L), 2>()...}};
}

} // namespace

#if defined(POLYGCD_SIMD_MODEL)
const MultiwordKernel ifma_model_multiword_kernel =
    kernel("ifma-model", std::make_index_sequence<max_row_limbs + 1>());
#else
const MultiwordKernel ifma_multiword_kernel =
    kernel("ifma", std::make_index_sequence<max_row_limbs + 1>());
#endif

} // namespace polygcd
