// The AVX2 kernel: four residues per instruction, for the processors without
// AVX-512. Below 2^32 each product is one of vpmuludq's 32 x 32-bit ones;
// below 2^50 the products are exact on doubles, with FMA; above, 64-bit
// products are built from three or four 32-bit ones. Below 2^31 and from
// 2^50 to 2^62 the two products of a pass share one product by p. A pass
// takes each vector's update in two halves, pipelined (pipelined_pass). Inside
// euklid, from 2^32 to 2^52, the rows stay doubles throughout
// (balanced_rows). Compiled with -mavx2 -mfma and run only where the
// processor reports both; the last residues of a row of words, fewer than a
// vector, go to the portable kernel, so that no inline code of a library is
// compiled here. The tests compile this file once more against the
// instructions' model.
#if defined(POLYGCD_SIMD_MODEL)
#include "simd_model.h"
#else
#include <immintrin.h>
#endif

#include "kernels/model.h"
#include "kernels/word/kernel.h"
#include "kernels/word/pipelined_pass.h"
#include "word/inverse_steps.h"

#include <cstddef>
#include <cstdint>

namespace polygcd {

namespace {

inline __m256i broadcast(std::uint64_t x) { return _mm256_set1_epi64x(static_cast<long long>(x)); }

// The corrections of a residue, by how wide the values they see are: r, t
// below p for sub_mod, t below 2p for reduce_once.

// Below 2^31, where every value fits the low 32 bits of its lane and the
// high ones are 0: vpminud of x and x - p takes x - p where that did not
// wrap, in two instructions, where comparing 64-bit lanes takes three or more.
struct Values32 {
    static __m256i reduce_once(__m256i t, __m256i p) {
        return _mm256_min_epu32(t, _mm256_sub_epi32(t, p));
    }
    static __m256i sub_mod(__m256i r, __m256i t, __m256i p) {
        const __m256i d = _mm256_sub_epi32(r, t);
        return _mm256_min_epu32(d, _mm256_add_epi32(d, p));
    }
};

// Up to 2^63, where the difference of a value below 2p and p, or of two
// below p, wraps exactly when its top bit is set, since its magnitude is
// below p < 2^63: vblendvpd selects by that bit alone, so each correction
// is the difference and one blend, with no comparison.
struct Values64 {
    static __m256i select_by_top_bit(__m256i if_clear, __m256i if_set, __m256i by) {
        return _mm256_castpd_si256(_mm256_blendv_pd(
            _mm256_castsi256_pd(if_clear), _mm256_castsi256_pd(if_set), _mm256_castsi256_pd(by)));
    }
    static __m256i reduce_once(__m256i t, __m256i p) {
        const __m256i d = _mm256_sub_epi64(t, p);
        return select_by_top_bit(d, t, d);
    }
    static __m256i sub_mod(__m256i r, __m256i t, __m256i p) {
        const __m256i d = _mm256_sub_epi64(r, t);
        return select_by_top_bit(d, _mm256_add_epi64(d, p), d);
    }
    // t below 4p to below 2p, for p < 2^62: t - 2p has magnitude below 2p <
    // 2^63, so its top bit says whether it wrapped.
    static __m256i below_2p(__m256i t, __m256i two_p) {
        const __m256i d = _mm256_sub_epi64(t, two_p);
        return select_by_top_bit(d, t, d);
    }
};

// The low 64 bits of x * y in each lane, from three 32 x 32 products.
inline __m256i mullo(__m256i x, __m256i y) {
    const __m256i cross = _mm256_add_epi64(_mm256_mul_epu32(x, _mm256_srli_epi64(y, 32)),
                                           _mm256_mul_epu32(_mm256_srli_epi64(x, 32), y));
    return _mm256_add_epi64(_mm256_mul_epu32(x, y), _mm256_slli_epi64(cross, 32));
}

// The high 64 bits of x * y in each lane, from four 32 x 32 products. With
// t = hi32(x_lo y_lo) + x_lo y_hi and u = lo32(t) + x_hi y_lo, both below
// 2^64 - 2^32, x y = (x_hi y_hi + hi32(t) + hi32(u)) 2^64 + lo32(u) 2^32 +
// lo32(x_lo y_lo), so nothing is lost.
inline __m256i mulhi(__m256i x, __m256i y) {
    const __m256i low32 = broadcast(0xffffffff);
    const __m256i x_hi = _mm256_srli_epi64(x, 32), y_hi = _mm256_srli_epi64(y, 32);
    const __m256i t =
        _mm256_add_epi64(_mm256_srli_epi64(_mm256_mul_epu32(x, y), 32), _mm256_mul_epu32(x, y_hi));
    const __m256i u = _mm256_add_epi64(_mm256_and_si256(t, low32), _mm256_mul_epu32(x_hi, y));
    return _mm256_add_epi64(
        _mm256_add_epi64(_mm256_mul_epu32(x_hi, y_hi), _mm256_srli_epi64(t, 32)),
        _mm256_srli_epi64(u, 32));
}

// q * b mod p for any p < 2^63, Shoup's way with the 64-bit multiplier: the
// estimate is at most one short, so q b - estimate p lies in [0, 2p).
// Values are the corrections for the widest value it sees, 2p.
template <class Values> struct Product64 {
    using values = Values;
    static __m256i multiplier(std::uint64_t qs) { return broadcast(qs); }
    static __m256i mul(__m256i b, __m256i q, __m256i qs, __m256i p) {
        const __m256i estimate = mulhi(qs, b);
        return Values::reduce_once(_mm256_sub_epi64(mullo(q, b), mullo(estimate, p)), p);
    }
};

// The same for p < 2^32, where every factor fits 32 bits and each product is
// one vpmuludq: the multiplier is floor(q * 2^32 / p), the 64-bit one's top half.
template <class Values> struct Product32 {
    using values = Values;
    static __m256i multiplier(std::uint64_t qs) { return broadcast(qs >> 32); }
    static __m256i mul(__m256i b, __m256i q, __m256i qs32, __m256i p) {
        const __m256i estimate = _mm256_srli_epi64(_mm256_mul_epu32(qs32, b), 32);
        return Values::reduce_once(
            _mm256_sub_epi64(_mm256_mul_epu32(q, b), _mm256_mul_epu32(estimate, p)), p);
    }
};

// --- Below 2^50, on doubles ---
//
// Residues below 2^50 are exact doubles, and so is any integer below 2^53.
// A product q b (below 2^100) is exactly hi + lo, hi = fl(q b) and lo =
// fma(q, b, -hi), |lo| <= 2^46; with e within 3/4 of q b / p (from b times
// q / p rounded: product_near_zero), hi - e p is an integer below 2^51,
// computed exactly by one fma, and hi - e p + lo = q b - e p, below 0.75p,
// by one addition. r - (that for q1 b1) - (that for q0 b0) lies within
// (-1.5p, 2.5p), and one more round, by the rounded reciprocal of p, brings
// it into (-p, p).

inline __m256i load(const std::uint64_t *x) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(x));
}
inline void store(std::uint64_t *x, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(x), v);
}
inline __m256d load_doubles(const std::uint64_t *x) {
    return _mm256_loadu_pd(reinterpret_cast<const double *>(x));
}
inline void store_doubles(std::uint64_t *x, __m256d v) {
    _mm256_storeu_pd(reinterpret_cast<double *>(x), v);
}

// Words below 2^52 to doubles and back, exactly: 2^52 + x has x as its
// mantissa bits.
inline __m256d to_double(__m256i x) {
    const __m256i two52 = broadcast(0x4330000000000000);
    return _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(x, two52)),
                         _mm256_castsi256_pd(two52));
}
inline __m256i to_word(__m256d x) {
    const __m256d two52 = _mm256_castsi256_pd(broadcast(0x4330000000000000));
    return _mm256_xor_si256(_mm256_castpd_si256(_mm256_add_pd(x, two52)),
                            _mm256_castpd_si256(two52));
}

// The integer nearest x y, for |x y| < 2^51: 1.5 * 2^52 added by the fma,
// whose one rounding leaves no fraction, and taken away.
inline __m256d round_product(__m256d x, __m256d y) {
    const __m256d shift = _mm256_set1_pd(6755399441055744.0);
    return _mm256_sub_pd(_mm256_fmadd_pd(x, y, shift), shift);
}

// q b - e p, exactly, for e the integer nearest b q_over_p, where q_over_p
// is q / p rounded: e does not wait on the product q b, so that each update's
// chain of dependent instructions is three shorter (bench/HISTORY.md,
// section 21). With |q b / p| <= 2^50, b q_over_p is within 2^50 2^-52 = 1/4 of
// q b / p, so e is within 3/4 of it, and |q b - e p| < 0.75p.
inline __m256d product_near_zero(__m256d q, __m256d b, __m256d p, __m256d q_over_p) {
    const __m256d hi = _mm256_mul_pd(q, b);
    const __m256d lo = _mm256_fmsub_pd(q, b, hi);
    const __m256d e = round_product(b, q_over_p);
    return _mm256_add_pd(_mm256_fnmadd_pd(e, p, hi), lo);
}

// Each kind of rows below updates a vector in two halves, first_half and
// second_half, so that a pass can run them apart (kernels/word/pipelined_pass.h).

// r - q1 b1 - q0 b0 mod p in [0, p) (Terms = 2), or r - q1 b1 (Terms = 1).
template <int Terms> struct DoubleRows {
    __m256d q1, q0, p, p_inverse, q1_over_p, q0_over_p;
    DoubleRows(std::uint64_t q1_in, std::uint64_t q0_in, std::uint64_t p_in)
        : q1(_mm256_set1_pd(static_cast<double>(q1_in))),
          q0(_mm256_set1_pd(static_cast<double>(q0_in))),
          p(_mm256_set1_pd(static_cast<double>(p_in))),
          p_inverse(_mm256_set1_pd(1.0 / static_cast<double>(p_in))),
          q1_over_p(_mm256_mul_pd(q1, p_inverse)), q0_over_p(_mm256_mul_pd(q0, p_inverse)) {}
    // The sum of the products' terms, and r less it, reduced.
    __m256d first_half(const std::uint64_t *, const std::uint64_t *b1,
                       const std::uint64_t *b0) const {
        __m256d t = product_near_zero(q1, to_double(load(b1)), p, q1_over_p);
        if (Terms == 2)
            t = _mm256_add_pd(t, product_near_zero(q0, to_double(load(b0)), p, q0_over_p));
        return t;
    }
    void second_half(std::uint64_t *r, __m256d t) const {
        const __m256d v = _mm256_sub_pd(to_double(load(r)), t);
        const __m256d w = _mm256_fnmadd_pd(round_product(v, p_inverse), p, v);
        const __m256d below = _mm256_cmp_pd(w, _mm256_setzero_pd(), _CMP_LT_OQ);
        store(r, to_word(_mm256_add_pd(w, _mm256_and_pd(below, p))));
    }
};

// A step of the inverse before every second vector of a pass, which measured
// faster than every fourth or eighth (bench/HISTORY.md, section 21).
constexpr std::size_t residues_per_step = 8;

// The same on rows kept as balanced doubles through euklid
// (word/row_form.h), for p < 2^52: every value, and the multipliers, of
// magnitude at most (p + 1) / 2 <= 2^51, so |q b / p| <= 2^50 and the
// product's term q b - e p has magnitude below 0.75p; r less two of them is
// below 2p + 1 < 2^53, and taking away the nearest multiple of p leaves
// (p + 1) / 2 at most again. Every partial sum is an integer below 2^53, so
// the order of the additions changes nothing. With no conversions and no
// correction into [0, p), an update is two thirds of the instructions of
// the one above.
template <int Terms> struct BalancedRows {
    __m256d q1, q0, p, p_inverse, q1_over_p, q0_over_p;
    BalancedRows(std::uint64_t q1_in, std::uint64_t q0_in, std::uint64_t p_in)
        : q1(_mm256_set1_pd(balanced_double(q1_in, p_in))),
          q0(_mm256_set1_pd(balanced_double(q0_in, p_in))),
          p(_mm256_set1_pd(static_cast<double>(p_in))),
          p_inverse(_mm256_set1_pd(1.0 / static_cast<double>(p_in))),
          q1_over_p(_mm256_mul_pd(q1, p_inverse)), q0_over_p(_mm256_mul_pd(q0, p_inverse)) {}

    // The halves of an update: r less the products' low parts (q b - hi)
    // and their high parts, each less its multiple of p; then that reduced.
    // (Split where two values pass from one half to the other, the pass's
    // loop kept one of them on the stack, and measured slower:
    // bench/HISTORY.md, section 22.)
    __m256d first_half(__m256d r, __m256d x1, __m256d x0) const {
        const __m256d hi1 = _mm256_mul_pd(q1, x1);
        __m256d rest = _mm256_sub_pd(r, _mm256_fmsub_pd(q1, x1, hi1));
        __m256d high = _mm256_fnmadd_pd(round_product(x1, q1_over_p), p, hi1);
        if (Terms == 2) {
            const __m256d hi0 = _mm256_mul_pd(q0, x0);
            rest = _mm256_sub_pd(rest, _mm256_fmsub_pd(q0, x0, hi0));
            high = _mm256_add_pd(high, _mm256_fnmadd_pd(round_product(x0, q0_over_p), p, hi0));
        }
        return _mm256_sub_pd(rest, high);
    }
    __m256d second_half(__m256d v) const {
        return _mm256_fnmadd_pd(round_product(v, p_inverse), p, v);
    }
    // On vectors in memory, for the pass.
    __m256d first_half(const std::uint64_t *r, const std::uint64_t *b1,
                       const std::uint64_t *b0) const {
        return first_half(load_doubles(r), load_doubles(b1),
                          Terms == 2 ? load_doubles(b0) : _mm256_setzero_pd());
    }
    void second_half(std::uint64_t *r, __m256d v) const { store_doubles(r, second_half(v)); }
    // On one residue, in every lane.
    void update_one(std::uint64_t *r, const std::uint64_t *b1, const std::uint64_t *b0) const {
        const auto one = [](const std::uint64_t *x) {
            return _mm256_broadcast_sd(reinterpret_cast<const double *>(x));
        };
        const __m256d v =
            second_half(first_half(one(r), one(b1), Terms == 2 ? one(b0) : _mm256_setzero_pd()));
        _mm_store_sd(reinterpret_cast<double *>(r), _mm256_castpd256_pd128(v));
    }
};

template <class Mul>
void submul_rows(std::uint64_t *r, const std::uint64_t *b, std::size_t n, std::uint64_t q,
                 std::uint64_t qs, std::uint64_t p) {
    const __m256i vq = broadcast(q), vqs = Mul::multiplier(qs), vp = broadcast(p);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        store(r + i, Mul::values::sub_mod(load(r + i), Mul::mul(load(b + i), vq, vqs, vp), vp));
    scalar_kernel.submul(r + i, b + i, n - i, q, qs, p);
}

// r - q1 b1 - q0 b0 by two of Mul's products, each reduced on its own.
template <class Mul> struct ShoupRows {
    using V = typename Mul::values;
    __m256i q1, q1s, q0, q0s, p;
    ShoupRows(std::uint64_t q1_in, std::uint64_t q1s_in, std::uint64_t q0_in, std::uint64_t q0s_in,
              std::uint64_t p_in)
        : q1(broadcast(q1_in)), q1s(Mul::multiplier(q1s_in)), q0(broadcast(q0_in)),
          q0s(Mul::multiplier(q0s_in)), p(broadcast(p_in)) {}
    __m256i first_half(const std::uint64_t *, const std::uint64_t *b1,
                       const std::uint64_t *b0) const {
        return V::reduce_once(
            _mm256_add_epi64(Mul::mul(load(b1), q1, q1s, p), Mul::mul(load(b0), q0, q0s, p)), p);
    }
    void second_half(std::uint64_t *r, __m256i t) const { store(r, V::sub_mod(load(r), t, p)); }
};

// Below 2^31, r - q1 b1 - q0 b0 with one product by p: each of Shoup's
// q b - e p lies in [0, 2p), so their sum, q1 b1 + q0 b0 - (e1 + e0) p, lies
// in [0, 4p), below 2^33, and e1 + e0 is below 2^32, so that one vpmuludq
// takes (e1 + e0) p. After the first correction the values fit 32 bits
// again.
struct TwoProducts31 {
    __m256i q1, q1s, q0, q0s, p, two_p;
    TwoProducts31(std::uint64_t q1_in, std::uint64_t q1s_in, std::uint64_t q0_in,
                  std::uint64_t q0s_in, std::uint64_t p_in)
        : q1(broadcast(q1_in)), q1s(broadcast(q1s_in >> 32)), q0(broadcast(q0_in)),
          q0s(broadcast(q0s_in >> 32)), p(broadcast(p_in)), two_p(broadcast(2 * p_in)) {}
    // q1 b1 + q0 b0 mod p, and r less it.
    __m256i first_half(const std::uint64_t *, const std::uint64_t *b1_in,
                       const std::uint64_t *b0_in) const {
        const __m256i b1 = load(b1_in), b0 = load(b0_in);
        const __m256i e = _mm256_add_epi64(_mm256_srli_epi64(_mm256_mul_epu32(q1s, b1), 32),
                                           _mm256_srli_epi64(_mm256_mul_epu32(q0s, b0), 32));
        const __m256i t =
            _mm256_sub_epi64(_mm256_add_epi64(_mm256_mul_epu32(q1, b1), _mm256_mul_epu32(q0, b0)),
                             _mm256_mul_epu32(e, p));
        return Values32::reduce_once(Values64::below_2p(t, two_p), p);
    }
    void second_half(std::uint64_t *r, __m256i t) const {
        store(r, Values32::sub_mod(load(r), t, p));
    }
};

// The same below one_product_by_p_below (2^62) on 64-bit products: the sum
// lies in [0, 4p) and fits a word, and its low word is that of q1 b1 + q0 b0
// - (e1 + e0) p. The 32-bit cross terms of all three products are summed
// before their one shift.
struct TwoProducts62 {
    __m256i q1, q1s, q0, q0s, p, two_p;
    TwoProducts62(std::uint64_t q1_in, std::uint64_t q1s_in, std::uint64_t q0_in,
                  std::uint64_t q0s_in, std::uint64_t p_in)
        : q1(broadcast(q1_in)), q1s(broadcast(q1s_in)), q0(broadcast(q0_in)),
          q0s(broadcast(q0s_in)), p(broadcast(p_in)), two_p(broadcast(2 * p_in)) {}
    __m256i first_half(const std::uint64_t *, const std::uint64_t *b1_in,
                       const std::uint64_t *b0_in) const {
        const __m256i b1 = load(b1_in), b0 = load(b0_in);
        const __m256i e = _mm256_add_epi64(mulhi(q1s, b1), mulhi(q0s, b0));
        const __m256i b1_hi = _mm256_srli_epi64(b1, 32), b0_hi = _mm256_srli_epi64(b0, 32);
        const __m256i q1_hi = _mm256_srli_epi64(q1, 32), q0_hi = _mm256_srli_epi64(q0, 32);
        const __m256i e_hi = _mm256_srli_epi64(e, 32), p_hi = _mm256_srli_epi64(p, 32);
        const __m256i low =
            _mm256_sub_epi64(_mm256_add_epi64(_mm256_mul_epu32(q1, b1), _mm256_mul_epu32(q0, b0)),
                             _mm256_mul_epu32(e, p));
        const __m256i cross = _mm256_sub_epi64(
            _mm256_add_epi64(
                _mm256_add_epi64(_mm256_mul_epu32(q1, b1_hi), _mm256_mul_epu32(q1_hi, b1)),
                _mm256_add_epi64(_mm256_mul_epu32(q0, b0_hi), _mm256_mul_epu32(q0_hi, b0))),
            _mm256_add_epi64(_mm256_mul_epu32(e, p_hi), _mm256_mul_epu32(e_hi, p)));
        const __m256i t = _mm256_add_epi64(low, _mm256_slli_epi64(cross, 32));
        return Values64::reduce_once(Values64::below_2p(t, two_p), p);
    }
    void second_half(std::uint64_t *r, __m256i t) const {
        store(r, Values64::sub_mod(load(r), t, p));
    }
};

// A pass of submul2 on words by rows, four residues at once; the last, fewer
// than a vector, go to the portable kernel.
template <class Rows>
void submul2_by(const Rows &rows, std::uint64_t *r, const std::uint64_t *b1,
                const std::uint64_t *b0, std::size_t n, std::uint64_t q1, std::uint64_t q1s,
                std::uint64_t q0, std::uint64_t q0s, std::uint64_t p, InverseSteps *inverse) {
    const std::size_t i = pipelined_pass<residues_per_step>(rows, r, b1, b0, n, inverse);
    scalar_kernel.submul2(r + i, b1 + i, b0 + i, n - i, q1, q1s, q0, q0s, p, inverse);
}

// r - q b on doubles, for 2^32 <= p < 2^50.
void submul_doubles(std::uint64_t *r, const std::uint64_t *b, std::size_t n, std::uint64_t q,
                    std::uint64_t qs, std::uint64_t p) {
    const DoubleRows<1> rows(q, 0, p);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        update(rows, r + i, b + i, b + i);
    scalar_kernel.submul(r + i, b + i, n - i, q, qs, p);
}

void submul_balanced(std::uint64_t *r, const std::uint64_t *b, std::size_t n, std::uint64_t q,
                     std::uint64_t, std::uint64_t p) {
    pass_in_form<residues_per_step>(BalancedRows<1>(q, 0, p), r, b, b, n, nullptr);
}

void submul2_balanced(std::uint64_t *r, const std::uint64_t *b1, const std::uint64_t *b0,
                      std::size_t n, std::uint64_t q1, std::uint64_t, std::uint64_t q0,
                      std::uint64_t, std::uint64_t p, InverseSteps *inverse) {
    pass_in_form<residues_per_step>(BalancedRows<2>(q1, q0, p), r, b1, b0, n, inverse);
}

constexpr std::uint64_t doubles_from = std::uint64_t{1} << 32;
constexpr std::uint64_t doubles_below = std::uint64_t{1} << 50;
constexpr std::uint64_t balanced_below = std::uint64_t{1} << 52;

// Through euklid the rows of these moduli stay balanced doubles.
constexpr RowsInForm balanced_rows = {RowForm::balanced_doubles, doubles_from, balanced_below,
                                      submul_balanced, submul2_balanced};

// Each row by the widest value it sees: below 2^31, 2p fits 32 bits.
void submul(std::uint64_t *r, const std::uint64_t *b, std::size_t n, std::uint64_t q,
            std::uint64_t qs, std::uint64_t p) {
    if (p >> 31 == 0)
        submul_rows<Product32<Values32>>(r, b, n, q, qs, p);
    else if (p >> 32 == 0)
        submul_rows<Product32<Values64>>(r, b, n, q, qs, p);
    else if (p < doubles_below)
        submul_doubles(r, b, n, q, qs, p);
    else
        submul_rows<Product64<Values64>>(r, b, n, q, qs, p);
}

void submul2(std::uint64_t *r, const std::uint64_t *b1, const std::uint64_t *b0, std::size_t n,
             std::uint64_t q1, std::uint64_t q1s, std::uint64_t q0, std::uint64_t q0s,
             std::uint64_t p, InverseSteps *inverse) {
    if (p >> 31 == 0)
        submul2_by(TwoProducts31(q1, q1s, q0, q0s, p), r, b1, b0, n, q1, q1s, q0, q0s, p, inverse);
    else if (p >> 32 == 0)
        submul2_by(ShoupRows<Product32<Values64>>(q1, q1s, q0, q0s, p), r, b1, b0, n, q1, q1s, q0,
                   q0s, p, inverse);
    else if (p < doubles_below)
        submul2_by(DoubleRows<2>(q1, q0, p), r, b1, b0, n, q1, q1s, q0, q0s, p, inverse);
    else if (p < one_product_by_p_below)
        submul2_by(TwoProducts62(q1, q1s, q0, q0s, p), r, b1, b0, n, q1, q1s, q0, q0s, p, inverse);
    else
        submul2_by(ShoupRows<Product64<Values64>>(q1, q1s, q0, q0s, p), r, b1, b0, n, q1, q1s, q0,
                   q0s, p, inverse);
}

} // namespace

extern const Kernel POLYGCD_KERNEL_OBJECT(avx2_kernel) = {POLYGCD_KERNEL_NAME("avx2"), 63, submul,
                                                          submul2, &balanced_rows};

} // namespace polygcd
