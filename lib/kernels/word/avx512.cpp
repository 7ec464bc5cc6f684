// The AVX-512 F/DQ kernel: eight residues per instruction; up to 2^31, each
// residue's whole sum reduced once; on words below 2^62, one product by p
// for both terms; inside euklid, from 2^32 to 2^52, on rows kept as doubles.
// Compiled with -mavx512f -mavx512dq and run only where the processor reports
// both.
#include "kernels/model.h"
#include "kernels/word/kernel.h"
#include "kernels/word/rows512.h"

namespace polygcd {

namespace {

// The high 64 bits of x * y in each lane, from four 32 x 32 products; the
// middle terms are summed with the carry out of the low product, which fits
// in 34 bits, so nothing is lost.
inline __m512i mulhi(__m512i x, __m512i y) {
    const __m512i low32 = _mm512_set1_epi64(0xffffffff);
    const __m512i x_hi = _mm512_srli_epi64(x, 32), y_hi = _mm512_srli_epi64(y, 32);
    const __m512i ll = _mm512_mul_epu32(x, y);
    const __m512i lh = _mm512_mul_epu32(x, y_hi);
    const __m512i hl = _mm512_mul_epu32(x_hi, y);
    const __m512i hh = _mm512_mul_epu32(x_hi, y_hi);
    const __m512i mid =
        _mm512_add_epi64(_mm512_srli_epi64(ll, 32), _mm512_add_epi64(_mm512_and_si512(lh, low32),
                                                                     _mm512_and_si512(hl, low32)));
    return _mm512_add_epi64(_mm512_add_epi64(hh, _mm512_srli_epi64(mid, 32)),
                            _mm512_add_epi64(_mm512_srli_epi64(lh, 32), _mm512_srli_epi64(hl, 32)));
}

// q * b mod p for any p < 2^63, Shoup's way, with the 64-bit multiplier: the
// estimate is at most one short, so t lies in [0, 2p) before the correction.
struct Product64 {
    static constexpr std::size_t residues_per_step = wide_residues_per_step;
    static __m512i multiplier(std::uint64_t qs) { return broadcast(qs); }
    static __m512i mul(__m512i b, __m512i q, __m512i qs, __m512i p) {
        const __m512i estimate = mulhi(qs, b);
        const __m512i t =
            _mm512_sub_epi64(_mm512_mullo_epi64(q, b), _mm512_mullo_epi64(estimate, p));
        return reduce_once(t, p);
    }
};

// The same for p < 2^32, where every factor fits 32 bits and each product is
// one vpmuludq: the multiplier is floor(q * 2^32 / p), the 64-bit one's top half.
struct Product32 {
    // A step every second vector: every vector was measured only with the
    // 64-bit products (bench/HISTORY.md, section 33).
    static constexpr std::size_t residues_per_step = polygcd::residues_per_step;
    static __m512i multiplier(std::uint64_t qs) { return broadcast(qs >> 32); }
    static __m512i mul(__m512i b, __m512i q, __m512i qs32, __m512i p) {
        const __m512i estimate = _mm512_srli_epi64(_mm512_mul_epu32(qs32, b), 32);
        const __m512i t = _mm512_sub_epi64(_mm512_mul_epu32(q, b), _mm512_mul_epu32(estimate, p));
        return reduce_once(t, p);
    }
};

// --- Up to 2^31: the whole sum reduced once ---
//
// There t = q1 b1 + q0 b0 of residues and multipliers below p is below 2^63,
// and t / p below 2^32. The double nearest t / p is within 2^-20 of it (two
// roundings of 2^-53 each, on a quotient below 2^32), and the fma with 1.5 *
// 2^52 rounds it to an integer k that is floor or ceil of t / p, which lands
// in its low bits; k fits the 32 bits vpmuludq takes, and t - k p lies in
// (-p, p). Three products a residue instead of six.
constexpr std::uint64_t fused_up_to = std::uint64_t{1} << 31;

struct FusedRows {
    __m512i p;
    __m512d p_inverse;
    explicit FusedRows(std::uint64_t p_in)
        : p(broadcast(p_in)), p_inverse(_mm512_set1_pd(1.0 / static_cast<double>(p_in))) {}
    // r - t mod p, for t below 2^63 and r in [0, p).
    __m512i sub(__m512i r, __m512i t) const {
        const __m512d shift = _mm512_set1_pd(6755399441055744.0);
        const __m512i k = _mm512_sub_epi64(
            _mm512_castpd_si512(_mm512_fmadd_pd(_mm512_cvtepi64_pd(t), p_inverse, shift)),
            _mm512_castpd_si512(shift));
        // r - (t - k p) in (-p, 2p): up by p below 0, down by p from p.
        const __m512i d = _mm512_sub_epi64(r, _mm512_sub_epi64(t, _mm512_mul_epu32(k, p)));
        return reduce_once(_mm512_min_epu64(d, _mm512_add_epi64(d, p)), p);
    }
};

// --- Inside euklid, from 2^32 to 2^52: rows kept as balanced doubles ---
//
// The AVX2 kernel's method (avx2.cpp, where the bounds are) on eight lanes:
// every value, and the multipliers, the integer of magnitude at most (p + 1)
// / 2 congruent to the residue (word/row_form.h); each product exact as hi +
// lo, less the nearest multiple of p, and the nearest multiple of p taken
// from r less both.

// The integer nearest x y, for |x y| < 2^51: 1.5 * 2^52 added by the fma,
// whose one rounding leaves no fraction, and taken away.
inline __m512d round_product(__m512d x, __m512d y) {
    const __m512d shift = _mm512_set1_pd(6755399441055744.0);
    return _mm512_sub_pd(_mm512_fmadd_pd(x, y, shift), shift);
}

inline __m512d product_near_zero(__m512d q, __m512d b, __m512d p, __m512d p_inverse) {
    const __m512d hi = _mm512_mul_pd(q, b);
    const __m512d lo = _mm512_fmsub_pd(q, b, hi);
    const __m512d e = round_product(hi, p_inverse);
    return _mm512_add_pd(_mm512_fnmadd_pd(e, p, hi), lo);
}

inline __m512d load_doubles(const std::uint64_t *x, mask8 k) {
    return _mm512_castsi512_pd(_mm512_maskz_loadu_epi64(k, x));
}
inline void store_doubles(std::uint64_t *x, mask8 k, __m512d v) {
    _mm512_mask_storeu_epi64(x, k, _mm512_castpd_si512(v));
}

struct BalancedRows {
    __m512d q1, q0, p, p_inverse;
    BalancedRows(std::uint64_t q1_in, std::uint64_t q0_in, std::uint64_t p_in)
        : q1(_mm512_set1_pd(balanced_double(q1_in, p_in))),
          q0(_mm512_set1_pd(balanced_double(q0_in, p_in))),
          p(_mm512_set1_pd(static_cast<double>(p_in))),
          p_inverse(_mm512_set1_pd(1.0 / static_cast<double>(p_in))) {}
    __m512d reduce(__m512d v) const { return _mm512_fnmadd_pd(round_product(v, p_inverse), p, v); }
    // r - q1 b1 (- q0 b0) for eight residues at i, those under k.
    void submul(std::uint64_t *r, const std::uint64_t *b, std::size_t i, mask8 k) const {
        const __m512d v = _mm512_sub_pd(
            load_doubles(r + i, k), product_near_zero(q1, load_doubles(b + i, k), p, p_inverse));
        store_doubles(r + i, k, reduce(v));
    }
    void submul2(std::uint64_t *r, const std::uint64_t *b1, const std::uint64_t *b0, std::size_t i,
                 mask8 k) const {
        const __m512d v = _mm512_sub_pd(
            _mm512_sub_pd(load_doubles(r + i, k),
                          product_near_zero(q1, load_doubles(b1 + i, k), p, p_inverse)),
            product_near_zero(q0, load_doubles(b0 + i, k), p, p_inverse));
        store_doubles(r + i, k, reduce(v));
    }
};

constexpr mask8 all_eight = 0xff;

void submul_balanced(std::uint64_t *r, const std::uint64_t *b, std::size_t n, std::uint64_t q,
                     std::uint64_t, std::uint64_t p) {
    const BalancedRows rows(q, 0, p);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
        rows.submul(r, b, i, all_eight);
    if (i < n)
        rows.submul(r, b, i, tail_mask(n - i));
}

void submul2_balanced(std::uint64_t *r, const std::uint64_t *b1, const std::uint64_t *b0,
                      std::size_t n, std::uint64_t q1, std::uint64_t, std::uint64_t q0,
                      std::uint64_t, std::uint64_t p, InverseSteps *inverse) {
    const BalancedRows rows(q1, q0, p);
    const std::size_t i = groups_with_steps<8, 16>(
        n, inverse, [&](std::size_t j) { rows.submul2(r, b1, b0, j, all_eight); });
    if (i < n)
        rows.submul2(r, b1, b0, i, tail_mask(n - i));
}

constexpr RowsInForm balanced_rows = {RowForm::balanced_doubles, std::uint64_t{1} << 32,
                                      std::uint64_t{1} << 52, submul_balanced, submul2_balanced};

void submul(std::uint64_t *r, const std::uint64_t *b, std::size_t n, std::uint64_t q,
            std::uint64_t qs, std::uint64_t p) {
    if (p <= fused_up_to) {
        const FusedRows rows(p);
        const __m512i vq = broadcast(q);
        submul_loop(r, b, n,
                    [&](__m512i vr, __m512i vb) { return rows.sub(vr, _mm512_mul_epu32(vq, vb)); });
    } else if (p >> 32 == 0)
        submul_rows<Product32>(r, b, n, q, qs, p);
    else
        submul_rows<Product64>(r, b, n, q, qs, p);
}

void submul2(std::uint64_t *r, const std::uint64_t *b1, const std::uint64_t *b0, std::size_t n,
             std::uint64_t q1, std::uint64_t q1s, std::uint64_t q0, std::uint64_t q0s,
             std::uint64_t p, InverseSteps *inverse) {
    if (p <= fused_up_to) {
        const FusedRows rows(p);
        const __m512i vq1 = broadcast(q1), vq0 = broadcast(q0);
        submul2_loop(r, b1, b0, n, inverse, [&](__m512i vr, __m512i v1, __m512i v0) {
            return rows.sub(vr,
                            _mm512_add_epi64(_mm512_mul_epu32(vq1, v1), _mm512_mul_epu32(vq0, v0)));
        });
    } else if (p >> 32 == 0) {
        submul2_rows<Product32>(r, b1, b0, n, q1, q1s, q0, q0s, p, inverse);
    } else if (p < one_product_by_p_below) {
        // Each of Shoup's q b - e p lies in [0, 2p), so their sum, q1 b1 + q0
        // b0 - (e1 + e0) p, lies in [0, 4p) and fits a word: one product by p
        // where there were two.
        const __m512i vq1 = broadcast(q1), vq1s = broadcast(q1s), vq0 = broadcast(q0);
        const __m512i vq0s = broadcast(q0s), vp = broadcast(p), two_p = broadcast(2 * p);
        submul2_loop<wide_residues_per_step>(
            r, b1, b0, n, inverse, [&](__m512i vr, __m512i v1, __m512i v0) {
                const __m512i e = _mm512_add_epi64(mulhi(vq1s, v1), mulhi(vq0s, v0));
                const __m512i t = _mm512_sub_epi64(
                    _mm512_add_epi64(_mm512_mullo_epi64(vq1, v1), _mm512_mullo_epi64(vq0, v0)),
                    _mm512_mullo_epi64(e, vp));
                return sub_mod(vr, reduce_once(reduce_once(t, two_p), vp), vp);
            });
    } else {
        submul2_rows<Product64>(r, b1, b0, n, q1, q1s, q0, q0s, p, inverse);
    }
}

} // namespace

// The tests compile this file once more against a software model of the
// instructions (simd_model.h), as a kernel of its own that runs anywhere.
extern const Kernel POLYGCD_KERNEL_OBJECT(avx512_kernel) = {POLYGCD_KERNEL_NAME("avx512"), 63,
                                                            submul, submul2, &balanced_rows};

} // namespace polygcd
