// The multi-word kernel of AVX2 and FMA: 46-bit limbs, limb-major, four
// coefficients a step, the limbs held as doubles while a row is updated.
// A product of two limbs is split exactly by two fused multiply-adds into a
// multiple of 2^46 and a low part of at most 2^45; a column sums its low
// parts, and the multiples, which belong to the next column, apart: each sum
// stays exact in a double (the bounds are at submul_rows). Compiled with
// -mavx2 -mfma and run only where the processor reports both; the tests
// compile it once more against the instructions' model (simd_model.h).
// Nothing here may use a library's inline code (see multiword_rows.h).
#if defined(POLYGCD_SIMD_MODEL)
#include "simd_model.h"
#else
#include <immintrin.h>
#endif

#include "kernels/model.h"
#include "kernels/multiword/rows.h"

#include <cstddef>
#include <cstdint>

namespace polygcd {

namespace {

using u64 = std::uint64_t;

constexpr int limb_bits = 46;
constexpr u64 limb_mask = (u64{1} << limb_bits) - 1;
constexpr double limb = 0x1p46, inverse_limb = 0x1p-46;
// Added to a value of magnitude below 2^97, it leaves the sum in [2^98,
// 2^99), where doubles are the multiples of 2^46: the value rounded to one.
constexpr double to_limb_multiple = 0x1.8p98;
// Added to an integer below 2^52, the integer is the low bits of the sum.
constexpr double two52 = 0x1p52;

__m256d broadcast(double x) { return _mm256_set1_pd(x); }

// Limbs, below 2^52, as doubles.
__m256d to_doubles(__m256i x) {
    const __m256d magic = broadcast(two52);
    return _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(x, _mm256_castpd_si256(magic))),
                         magic);
}
// An integer of magnitude below 2^51 as a signed one: from 2^52 to 2^53 a
// double's bits step by one with its value.
constexpr double signed_magic = 0x1.8p52;
__m256i to_signed(__m256d x) {
    const __m256d magic = broadcast(signed_magic);
    return _mm256_sub_epi64(_mm256_castpd_si256(_mm256_add_pd(x, magic)),
                            _mm256_castpd_si256(magic));
}

// A sum of products of integers, exact, as the products rounded to multiples
// of 2^46 and what the rounding left of them. high is 2^98 plus the first:
// from 2^98 to 2^99 the doubles are the multiples of 2^46, so a fused
// multiply-add into it rounds the product to one, and the difference from
// before is that rounded product. So one product costs two multiply-adds and
// two additions.
constexpr double products_start = 0x1p98;
struct Products {
    __m256d high = broadcast(products_start), low = _mm256_setzero_pd();
    __m256d sum_of_high() const { return _mm256_sub_pd(high, broadcast(products_start)); }
    // The sum of high so far, high starting again, so that it may take
    // another 64 products.
    __m256d take_high() {
        const __m256d sum = sum_of_high();
        high = broadcast(products_start);
        return sum;
    }
};

// s += a b, for a and b integers in [0, 2^46), while the sum of the products
// stays below 2^98.
inline void add_product(Products &s, __m256d a, __m256d b) {
#if !defined(POLYGCD_SIMD_MODEL)
    // In registers: the compiler would otherwise read b from memory twice,
    // and the loads, not the arithmetic, would set the pace.
    __asm__("" : "+x"(a), "+x"(b));
#endif
    const __m256d before = s.high;
    s.high = _mm256_fmadd_pd(a, b, before);
    s.low = _mm256_add_pd(s.low, _mm256_fmsub_pd(a, b, _mm256_sub_pd(s.high, before)));
}

// What the rows of one division share: q1, q0 and p broadcast, limb by limb,
// and -p^-1 mod 2^46; p and 2p limb by limb as integers, for the last
// subtraction.
template <int L> struct Multipliers {
    __m256d q1[L], q0[L], p[L], neg_inv, p0_scaled; // p0_scaled = p[0] / 2^46
    __m256i p_limbs[L], two_p_limbs[L];
    // Whether the last subtraction forms r - c + 2p beside r - c and r - c +
    // p, or only where it is needed (see finish).
    bool third_chain;
};

// Limb j of four coefficients from rows of the given stride, as doubles.
template <int L> void load(__m256d *x, const u64 *rows, std::size_t stride) {
    for (int j = 0; j < L; ++j)
        x[j] = to_doubles(_mm256_loadu_si256(
            reinterpret_cast<const __m256i *>(rows + static_cast<std::size_t>(j) * stride)));
}

// Up to this many limbs a column's sum, the carry from below included, is
// below 4.5 L 2^46 + 2^8 < 2^51 in magnitude (see submul_rows): its product
// with -p^-1 mod 2^46 is below 2^97, whose nearest multiple of 2^46 one
// multiply-add into 1.5 2^98 finds, and to_signed takes it whole. Such
// columns are used as they are, with no low part split off.
constexpr int max_whole_column_limbs = 7;

// The bound above, for a column of L limbs; the count is the largest it
// holds for (at 8 limbs the sum may reach 36 2^46 > 2^51).
constexpr double power_of_two(int k) { return k == 0 ? 1.0 : 2.0 * power_of_two(k - 1); }
constexpr bool column_fits_whole(int limbs) {
    return 4.5 * limbs * power_of_two(46) + power_of_two(8) < power_of_two(51);
}
static_assert(column_fits_whole(max_whole_column_limbs) &&
                  !column_fits_whole(max_whole_column_limbs + 1),
              "whole columns up to the most limbs whose sums stay below 2^51");

// Four coefficients of the rows at a step: their limbs of b1 and b0 as
// doubles, the multiple of p that Montgomery's reduction adds, limb by limb,
// and c = (q1 b1 + q0 b0 + that multiple p) / 2^(46 L), its limbs signed:
// whole columns, or (from 8 limbs) each column's low part with what it
// carries up (c_up, an integer). They are made nonnegative after the last
// column, so that no column above the L-th waits for the one below.
template <int L> struct Group {
    u64 *r;
    __m256d x1[L], x0[L], q[L], c[L], c_up[L];
    __m256d carry; // what comes up to the next column, an integer
};

// The end of column k of group g, given the sums of its products but the
// carry from below: high, multiples of 2^46 of the next column's weight, and
// low, integers of its own weight. Montgomery's reduction is interleaved
// with the product scanning: its multiple of p is in [0, 2^46) a limb.
// Inlined by force: GCC made it a call, four a column, once the columns of
// more than 64 products had a version of their own, and that measured
// slower (bench/HISTORY.md, section 20).
template <int L>
__attribute__((always_inline)) inline void end_column(const Multipliers<L> &m, Group<L> &g, int k,
                                                      __m256d high, __m256d low_sum) {
    const __m256d round = broadcast(to_limb_multiple), zero = _mm256_setzero_pd();
    constexpr bool whole = L <= max_whole_column_limbs;
    // What came up from below is added last: it waits for that column.
    const __m256d col_low = _mm256_add_pd(low_sum, g.carry);
    // Its low part, of magnitude at most 2^45, and the multiple of 2^46
    // nearest it, where the column is not used whole.
    const __m256d up = whole ? zero : _mm256_sub_pd(_mm256_add_pd(col_low, round), round);
    const __m256d low = whole ? col_low : _mm256_sub_pd(col_low, up);
    if (k < L) {
        // q[k] = low (-p^-1) mod 2^46, in [0, 2^46), so that the column
        // plus q[k] p[0] is a multiple of 2^46: (col_low + q[k] p[0]) /
        // 2^46 is then an integer below 2^47, which one multiply-add
        // forms exactly.
        const __m256d h = _mm256_sub_pd(_mm256_fmadd_pd(low, m.neg_inv, round), round);
        const __m256d balanced = _mm256_fmsub_pd(low, m.neg_inv, h);
        g.q[k] = _mm256_add_pd(
            balanced, _mm256_and_pd(_mm256_cmp_pd(balanced, zero, _CMP_LT_OQ), broadcast(limb)));
        g.carry = _mm256_add_pd(
            _mm256_fmadd_pd(g.q[k], m.p0_scaled, _mm256_mul_pd(col_low, broadcast(inverse_limb))),
            _mm256_mul_pd(high, broadcast(inverse_limb)));
    } else {
        // Limb k - L of c, and what it carries up, up / 2^46: the limbs are
        // made nonnegative after the loop, so that no column of these waits
        // for the one below.
        g.c[k - L] = low;
        if (!whole)
            g.c_up[k - L] = _mm256_mul_pd(up, broadcast(inverse_limb));
        g.carry = _mm256_mul_pd(high, broadcast(inverse_limb));
    }
}

// Column k of one group's products. The sums live in named registers: in an
// array the compiler keeps them in memory, and reads them back before their
// stores are done.
template <int L, int Terms> inline void column(const Multipliers<L> &m, Group<L> &g, int k) {
    // Four sums of the column's products, dealt in turn: one would be one
    // chain of dependent multiply-adds.
    Products s0, s1, s2, s3;
    const int first = k < L ? 0 : k - L + 1, last = k < L ? k : L - 1;
    int i = first;
    for (; i < last; i += 2) {
        add_product(s0, m.q1[i], g.x1[k - i]);
        add_product(s1, m.q1[i + 1], g.x1[k - i - 1]);
        if (Terms == 2) {
            add_product(s2, m.q0[i], g.x0[k - i]);
            add_product(s3, m.q0[i + 1], g.x0[k - i - 1]);
        }
    }
    if (i == last) {
        add_product(s0, m.q1[i], g.x1[k - i]);
        if (Terms == 2)
            add_product(s2, m.q0[i], g.x0[k - i]);
    }
    // The last of these, q[k - 1] p[1], waits for the column below.
    const int end = k < L ? k : L;
    for (i = first; i + 3 < end; i += 4) {
        add_product(s0, g.q[i], m.p[k - i]);
        add_product(s1, g.q[i + 1], m.p[k - i - 1]);
        add_product(s2, g.q[i + 2], m.p[k - i - 2]);
        add_product(s3, g.q[i + 3], m.p[k - i - 3]);
    }
    if (i < end)
        add_product(s1, g.q[i], m.p[k - i]);
    if (i + 1 < end)
        add_product(s2, g.q[i + 1], m.p[k - i - 1]);
    if (i + 2 < end)
        add_product(s3, g.q[i + 2], m.p[k - i - 2]);
    end_column(m, g, k,
               _mm256_add_pd(_mm256_add_pd(s0.sum_of_high(), s1.sum_of_high()),
                             _mm256_add_pd(s2.sum_of_high(), s3.sum_of_high())),
               _mm256_add_pd(_mm256_add_pd(s0.low, s1.low), _mm256_add_pd(s2.low, s3.low)));
}

// The products that column k of one group sums: the row's, Terms for each
// pair of limbs, and the reduction's, all but q[k] p[0], which end_column
// takes. At most 3 L - 1, and so more than 64 only from 22 limbs on, and
// there only in the few columns around the L-th.
template <int L, int Terms> constexpr int column_products(int k) {
    const int first = k < L ? 0 : k - L + 1, last = k < L ? k : L - 1, end = k < L ? k : L;
    return Terms * (last - first + 1) + (end - first);
}

// Column k of four groups in one pass, a sum each: a limb of q1, q0 or p is
// loaded once for the four, and the loops, whose counts change from column
// to column, run once for them. The four sums are four independent chains.
// Two groups in one pass measured faster in euklid than two groups' columns
// in turn, and four faster again, most at the fewest limbs
// (bench/HISTORY.md, section 17).
template <int L, int Terms, bool StartAgain>
inline void column_of_four(const Multipliers<L> &m, Group<L> *g, int k) {
    Products s0, s1, s2, s3;
    const int first = k < L ? 0 : k - L + 1, last = k < L ? k : L - 1;
    for (int i = first; i <= last; ++i) {
        add_product(s0, m.q1[i], g[0].x1[k - i]);
        add_product(s1, m.q1[i], g[1].x1[k - i]);
        add_product(s2, m.q1[i], g[2].x1[k - i]);
        add_product(s3, m.q1[i], g[3].x1[k - i]);
        if (Terms == 2) {
            add_product(s0, m.q0[i], g[0].x0[k - i]);
            add_product(s1, m.q0[i], g[1].x0[k - i]);
            add_product(s2, m.q0[i], g[2].x0[k - i]);
            add_product(s3, m.q0[i], g[3].x0[k - i]);
        }
    }
    // Each sum holds 64 products: where the column has more (see
    // column_products), it starts again between the terms and the reduction.
    constexpr bool start_again = StartAgain;
    __m256d high0 = _mm256_setzero_pd(), high1 = high0, high2 = high0, high3 = high0;
    if constexpr (start_again) {
        high0 = s0.take_high();
        high1 = s1.take_high();
        high2 = s2.take_high();
        high3 = s3.take_high();
    }
    // The last of these, q[k - 1] p[1], waits for the column below.
    const int end = k < L ? k : L;
    for (int i = first; i < end; ++i) {
        add_product(s0, g[0].q[i], m.p[k - i]);
        add_product(s1, g[1].q[i], m.p[k - i]);
        add_product(s2, g[2].q[i], m.p[k - i]);
        add_product(s3, g[3].q[i], m.p[k - i]);
    }
    const auto high = [](__m256d before, const Products &s) {
        return start_again ? _mm256_add_pd(before, s.sum_of_high()) : s.sum_of_high();
    };
    end_column(m, g[0], k, high(high0, s0), s0.low);
    end_column(m, g[1], k, high(high1, s1), s1.low);
    end_column(m, g[2], k, high(high2, s2), s2.low);
    end_column(m, g[3], k, high(high3, s3), s3.low);
}

// r - c mod p for the group, c in [0, 2p), on the limbs as integers: r - c,
// r - c + p and r - c + 2p, then the first of them that is not below 0.
// Independent carry chains in one pass: adding p while below 0, pass after
// pass, made each wait for the one before. r - c + 2p is needed only where
// r < c - p < 2p^2 / 2^(46 L): where p is below 2^(46 L - 10), that is one
// coefficient in 2^9 or fewer, and it is formed from r - c + p only for a
// group that needs it (ThirdChain false); nearer the top, beside the others.
template <int L, bool ThirdChain>
inline void finish(const Multipliers<L> &m, Group<L> &g, std::size_t r_stride) {
    // Limb j of c, whole, |c_j| < 2^51, or with what limb j - 1 carries up,
    // |c'_j| < 2^45 + 2^8; each limb's sum, plus 2^51 or 2^47, is then in
    // (0, 2^53) or (0, 2^49): its bits from 46 up are what it carries, plus
    // 32 or 2. That is taken off the next limb's bias, and off the top one's
    // carry with c's own: what is left above the top limb is then 0, or -1
    // when the sum is below 0 (r - c + p < 2p < 2^(46 L), and r - c + 2p is
    // taken only when r - c + p is below 0).
    constexpr bool whole = L <= max_whole_column_limbs;
    constexpr int bias_bits = whole ? 51 : 47;
    constexpr std::int64_t bias_carry = std::int64_t{1} << (bias_bits - limb_bits);
    const __m256i mask = _mm256_set1_epi64x(static_cast<long long>(limb_mask));
    const __m256d magic = broadcast(signed_magic);
    const __m256i magic_bits = _mm256_castpd_si256(magic);
    const __m256i bias =
        _mm256_add_epi64(_mm256_set1_epi64x(std::int64_t{1} << bias_bits), magic_bits);
    const __m256i next_bias = _mm256_sub_epi64(bias, _mm256_set1_epi64x(bias_carry));
    __m256i d0[L], d1[L], d2[L]; // r - c, r - c + p, r - c + 2p
    __m256i k0 = _mm256_setzero_si256(), k1 = k0, k2 = k0;
    for (int j = 0; j < L; ++j) {
        const auto *at =
            reinterpret_cast<const __m256i *>(g.r + static_cast<std::size_t>(j) * r_stride);
        const __m256d c = whole || j == 0 ? g.c[j] : _mm256_add_pd(g.c[j], g.c_up[j - 1]);
        // r - c + the bias (less its carry above limb 0), c as a signed
        // integer by to_signed's magic folded into the bias.
        const __m256i t =
            _mm256_sub_epi64(_mm256_add_epi64(_mm256_loadu_si256(at), j == 0 ? bias : next_bias),
                             _mm256_castpd_si256(_mm256_add_pd(c, magic)));
        const __m256i v0 = _mm256_add_epi64(t, k0);
        const __m256i v1 = _mm256_add_epi64(_mm256_add_epi64(t, m.p_limbs[j]), k1);
        k0 = _mm256_srli_epi64(v0, limb_bits);
        k1 = _mm256_srli_epi64(v1, limb_bits);
        d0[j] = _mm256_and_si256(v0, mask);
        d1[j] = _mm256_and_si256(v1, mask);
        if constexpr (ThirdChain) {
            const __m256i v2 = _mm256_add_epi64(_mm256_add_epi64(t, m.two_p_limbs[j]), k2);
            k2 = _mm256_srli_epi64(v2, limb_bits);
            d2[j] = _mm256_and_si256(v2, mask);
        }
    }
    const __m256i up =
        whole ? _mm256_set1_epi64x(bias_carry)
              : _mm256_add_epi64(to_signed(g.c_up[L - 1]), _mm256_set1_epi64x(bias_carry));
    // By the sign bits of what is left of r - c and r - c + p: -1 has it, 0
    // has not.
    const __m256d below = _mm256_castsi256_pd(_mm256_sub_epi64(k0, up)),
                  below_after_p = _mm256_castsi256_pd(_mm256_sub_epi64(k1, up));
    const bool plus_2p = ThirdChain || _mm256_movemask_pd(below_after_p) != 0;
    if (!ThirdChain && plus_2p) {
        // r - c + p + p from the limbs of r - c + p, which are in [0, 2^46):
        // what it carries past the top limb cancels the -1 left there.
        for (int j = 0; j < L; ++j) {
            const __m256i v2 = _mm256_add_epi64(_mm256_add_epi64(d1[j], m.p_limbs[j]), k2);
            k2 = _mm256_srli_epi64(v2, limb_bits);
            d2[j] = _mm256_and_si256(v2, mask);
        }
    }
    for (int j = 0; j < L; ++j) {
        const __m256d plus_p = plus_2p ? _mm256_blendv_pd(_mm256_castsi256_pd(d1[j]),
                                                          _mm256_castsi256_pd(d2[j]), below_after_p)
                                       : _mm256_castsi256_pd(d1[j]);
        const __m256d x = _mm256_blendv_pd(_mm256_castsi256_pd(d0[j]), plus_p, below);
        _mm256_storeu_si256(
            reinterpret_cast<__m256i *>(g.r + static_cast<std::size_t>(j) * r_stride),
            _mm256_castpd_si256(x));
    }
}

// r -= q1 b1 + q0 b0 mod p (Terms = 2), or r -= q1 b1 (Terms = 1), for G
// groups of four coefficients from r, b1 and b0, limb j a stride further
// than limb j - 1, G being 1 or 4. Each column ends in a chain of dependent
// steps (the reduction's multiple); with four groups, column by column, the
// four chains run side by side.
template <int L, int Terms, int G>
inline void groups(const Multipliers<L> &m, u64 *r, std::size_t r_stride, const u64 *b1,
                   const u64 *b0, std::size_t b_stride) {
    Group<L> g[G];
    for (int i = 0; i < G; ++i) {
        const std::size_t at = std::size_t{4} * static_cast<std::size_t>(i);
        g[i].r = r + at;
        load<L>(g[i].x1, b1 + at, b_stride);
        if (Terms == 2)
            load<L>(g[i].x0, b0 + at, b_stride);
        g[i].carry = _mm256_setzero_pd();
    }
    for (int k = 0; k < 2 * L; ++k) {
        if constexpr (G == 4) {
            // Below 22 limbs no column has more than 64: one version only.
            if (3 * L - 1 > 64 && column_products<L, Terms>(k) > 64)
                column_of_four<L, Terms, (3 * L - 1 > 64)>(m, g, k);
            else
                column_of_four<L, Terms, false>(m, g, k);
        } else
            column<L, Terms>(m, g[0], k);
    }
    for (int i = 0; i < G; ++i) {
        if (m.third_chain)
            finish<L, true>(m, g[i], r_stride);
        else
            finish<L, false>(m, g[i], r_stride);
    }
}

// The rows for i < n, sixteen coefficients at a time, then four; the last
// ones, fewer than four, through a group of their own on the stack.
//
// Why the doubles stay exact, for L <= 24 limbs and p < 2^(46 L - 1): every
// factor of a product is in [0, 2^46), so a product is below 2^92, and a sum
// of at most 64 of them below 2^98, as add_product needs; a sum takes a
// column's products (column_products, at most 3 L - 1), or, where they are
// more than 64, 2 L before it starts again and L - 1 after. A column takes
// at most 3 L products (L of each term and L of the multiple of p), so what
// goes up from it is below 3 L 2^46 + 2^8, and its low sum below that plus
// 3 L 2^45: 108 2^46 + 2^8 < 2^53 at L = 24. Its high sums are multiples of
// 2^46 below 3 L 2^92 < 2^99, exact too. c = (q1 b1 + q0 b0 + (the multiple) p) /
// 2^(46 L) < 2p^2 / 2^(46 L) + p < 2p.
template <int L, int Terms>
void submul_rows(u64 *r, std::size_t r_stride, const u64 *b1, const u64 *b0, std::size_t b_stride,
                 std::size_t n, const u64 *q1, const u64 *q0, const u64 *p, u64 neg_inv) {
    Multipliers<L> m;
    for (int j = 0; j < L; ++j) {
        m.q1[j] = broadcast(static_cast<double>(q1[j]));
        m.q0[j] = broadcast(Terms == 2 ? static_cast<double>(q0[j]) : 0.0);
        m.p[j] = broadcast(static_cast<double>(p[j]));
        const auto p_limb = static_cast<long long>(p[j]);
        m.p_limbs[j] = _mm256_set1_epi64x(p_limb);
        m.two_p_limbs[j] = _mm256_set1_epi64x(2 * p_limb);
    }
    m.third_chain = p[L - 1] >> (limb_bits - 10) != 0;
    m.neg_inv = broadcast(static_cast<double>(neg_inv));
    m.p0_scaled = broadcast(static_cast<double>(p[0]) * inverse_limb);
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16)
        groups<L, Terms, 4>(m, r + i, r_stride, b1 + i, Terms == 2 ? b0 + i : b1 + i, b_stride);
    for (; i + 4 <= n; i += 4)
        groups<L, Terms, 1>(m, r + i, r_stride, b1 + i, Terms == 2 ? b0 + i : b1 + i, b_stride);
    if (i == n)
        return;
    u64 rt[4 * L] = {}, b1t[4 * L] = {}, b0t[4 * L] = {};
    for (std::size_t lane = 0; lane < n - i; ++lane)
        for (std::size_t j = 0; j < static_cast<std::size_t>(L); ++j) {
            rt[4 * j + lane] = r[j * r_stride + i + lane];
            b1t[4 * j + lane] = b1[j * b_stride + i + lane];
            if (Terms == 2)
                b0t[4 * j + lane] = b0[j * b_stride + i + lane];
        }
    groups<L, Terms, 1>(m, rt, 4, b1t, b0t, 4);
    for (std::size_t lane = 0; lane < n - i; ++lane)
        for (std::size_t j = 0; j < static_cast<std::size_t>(L); ++j)
            r[j * r_stride + i + lane] = rt[4 * j + lane];
}

constexpr int min_limbs = 2, max_limbs = 24;

struct Rows {
    template <int L, int Terms> static constexpr MultiwordRow row() {
        return &submul_rows<L, Terms>;
    }
};

} // namespace

extern const MultiwordKernel POLYGCD_KERNEL_OBJECT(avx2_multiword_kernel) =
    kernel_of<Rows, min_limbs, max_limbs>(POLYGCD_KERNEL_NAME("avx2"), LimbLayout::bits46);

} // namespace polygcd
