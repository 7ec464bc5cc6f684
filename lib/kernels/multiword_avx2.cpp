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
#include "kernels/simd_model.h"
#else
#include <immintrin.h>
#endif

#include "kernels/multiword_rows.h"

#include <cstddef>
#include <cstdint>
#include <utility>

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

// Up to how many limbs interleaved_groups groups of coefficients go at once.
constexpr int interleaved_limbs = 8, interleaved_groups = 2;

__m256d broadcast(double x) { return _mm256_set1_pd(x); }

// Limbs, below 2^52, as doubles and back.
__m256d to_doubles(__m256i x) {
    const __m256d magic = broadcast(two52);
    return _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(x, _mm256_castpd_si256(magic))),
                         magic);
}
__m256i to_limbs(__m256d x) {
    const __m256d magic = broadcast(two52);
    return _mm256_xor_si256(_mm256_castpd_si256(_mm256_add_pd(x, magic)),
                            _mm256_castpd_si256(magic));
}

// One column of a product: the sum of its products' low parts and of what
// came up from the column below (integers of its own weight), and the sum of
// its products' high parts (multiples of 2^46, of the next column's weight).
struct Column {
    __m256d low, high;
};

// c += a b, for a and b integers of magnitude below 2^46: two fused
// multiply-adds and three additions. With OnMultiplier one of the additions
// is a multiply-add by 1 instead, which runs where the multiply-adds do.
template <bool OnMultiplier = false>
inline void add_product(Column &c, __m256d a, __m256d b, __m256d round) {
    const __m256d sum = _mm256_fmadd_pd(a, b, round);
    const __m256d high = OnMultiplier ? _mm256_fmsub_pd(sum, broadcast(1.0), round)
                                      : _mm256_sub_pd(sum, round);
    c.low = _mm256_add_pd(c.low, _mm256_fmsub_pd(a, b, high));
    c.high = _mm256_add_pd(c.high, high);
}

// What the rows of one division share: q1, q0 and p broadcast, limb by limb,
// and -p^-1 mod 2^46.
template <int L> struct Multipliers {
    __m256d q1[L], q0[L], p[L], neg_inv;
};

// Limb j of four coefficients from rows of the given stride, as doubles.
template <int L> void load(__m256d *x, const u64 *rows, std::size_t stride) {
    for (int j = 0; j < L; ++j)
        x[j] = to_doubles(_mm256_loadu_si256(
            reinterpret_cast<const __m256i *>(rows + static_cast<std::size_t>(j) * stride)));
}

// Where group g of four coefficients starts, from the first.
constexpr std::size_t group(int g) { return std::size_t{4} * static_cast<std::size_t>(g); }

// r -= q1 b1 + q0 b0 mod p (Terms = 2), or r -= q1 b1 (Terms = 1), for G
// groups of four coefficients from r, b1 and b0, limb j a stride further
// than limb j - 1: product scanning, column by column, with Montgomery's
// reduction interleaved, whose multiple of p is in [0, 2^46) a limb; then r
// - c, c in [0, 2p), with p added once or twice while below 0, on the limbs
// as integers. Each column's reduction is a chain of dependent steps; with
// more than one group, independent chains interleave.
template <int L, int Terms, int G>
inline void groups(const Multipliers<L> &m, u64 *r, std::size_t r_stride, const u64 *b1,
                   const u64 *b0, std::size_t b_stride) {
    const __m256d round = broadcast(to_limb_multiple), zero = _mm256_setzero_pd();
    __m256d x1[G][L], x0[G][L], q[G][L], c[G][L], carry[G];
    for (int g = 0; g < G; ++g) {
        load<L>(x1[g], b1 + group(g), b_stride);
        if (Terms == 2)
            load<L>(x0[g], b0 + group(g), b_stride);
        carry[g] = zero; // what comes up to column k, an integer
    }
    for (int k = 0; k < 2 * L; ++k) {
        // Three sums of the column's products, one for each product of the
        // update: one sum would be one chain of dependent additions.
        Column by_q1[G], by_q0[G], by_p[G];
        for (int g = 0; g < G; ++g)
            by_q1[g] = by_q0[g] = by_p[g] = Column{zero, zero};
        const int first = k < L ? 0 : k - L + 1, last = k < L ? k : L - 1;
        for (int i = first; i <= last; ++i)
            for (int g = 0; g < G; ++g) {
                add_product<true>(by_q1[g], m.q1[i], x1[g][k - i], round);
                if (Terms == 2)
                    add_product(by_q0[g], m.q0[i], x0[g][k - i], round);
            }
        // The last of these, q[k - 1] p[1], waits for the column below.
        for (int i = first; i < (k < L ? k : L); ++i)
            for (int g = 0; g < G; ++g)
                add_product(by_p[g], q[g][i], m.p[k - i], round);
        for (int g = 0; g < G; ++g) {
            const Column col{
                _mm256_add_pd(_mm256_add_pd(by_q1[g].low, by_q0[g].low),
                              _mm256_add_pd(by_p[g].low, carry[g])),
                _mm256_add_pd(_mm256_add_pd(by_q1[g].high, by_q0[g].high), by_p[g].high)};
            // The column is its low part, of magnitude at most 2^45, and
            // multiples of 2^46, which go up.
            const __m256d up = _mm256_sub_pd(_mm256_add_pd(col.low, round), round);
            const __m256d low = _mm256_sub_pd(col.low, up);
            __m256d high = _mm256_add_pd(col.high, up);
            if (k < L) {
                // q[k] = low (-p^-1) mod 2^46, in [0, 2^46), so that the
                // column plus q[k] p[0] is a multiple of 2^46; low + the low
                // part of q[k] p[0] is then -2^46, 0 or 2^46, and goes up
                // with the rest.
                const __m256d h = _mm256_sub_pd(_mm256_fmadd_pd(low, m.neg_inv, round), round);
                const __m256d balanced = _mm256_fmsub_pd(low, m.neg_inv, h);
                const __m256d qk = _mm256_add_pd(
                    balanced,
                    _mm256_and_pd(_mm256_cmp_pd(balanced, zero, _CMP_LT_OQ), broadcast(limb)));
                q[g][k] = qk;
                const __m256d h0 = _mm256_sub_pd(_mm256_fmadd_pd(qk, m.p[0], round), round);
                const __m256d cleared = _mm256_add_pd(low, _mm256_fmsub_pd(qk, m.p[0], h0));
                high = _mm256_add_pd(high, _mm256_add_pd(h0, cleared));
            } else {
                // Limb k - L of c, in [0, 2^46).
                const __m256d wrap =
                    _mm256_and_pd(_mm256_cmp_pd(low, zero, _CMP_LT_OQ), broadcast(limb));
                c[g][k - L] = _mm256_add_pd(low, wrap);
                high = _mm256_sub_pd(high, wrap);
            }
            carry[g] = _mm256_mul_pd(high, broadcast(inverse_limb));
        }
    }
    // r - c on the limbs as integers. The borrow is 0 or 1: a limb difference
    // below 0 has its top bit set, and its low 46 bits are the limb, 2^46 up.
    const __m256i mask = _mm256_set1_epi64x(static_cast<long long>(limb_mask));
    for (int g = 0; g < G; ++g) {
        __m256i d[L], borrow = _mm256_setzero_si256();
        for (int j = 0; j < L; ++j) {
            const auto *at = reinterpret_cast<const __m256i *>(
                r + static_cast<std::size_t>(j) * r_stride + group(g));
            const __m256i v = _mm256_sub_epi64(
                _mm256_sub_epi64(_mm256_loadu_si256(at), to_limbs(c[g][j])), borrow);
            borrow = _mm256_srli_epi64(v, 63);
            d[j] = _mm256_and_si256(v, mask);
        }
        // Below 0 (a borrow out of the top limb): add p, and once more if
        // that did not carry out of the top limb.
        for (int round_up = 0; round_up < 2; ++round_up) {
            const __m256i below = _mm256_sub_epi64(_mm256_setzero_si256(), borrow);
            __m256i up = _mm256_setzero_si256();
            for (int j = 0; j < L; ++j) {
                const __m256i p = _mm256_and_si256(to_limbs(m.p[j]), below);
                const __m256i v = _mm256_add_epi64(_mm256_add_epi64(d[j], p), up);
                up = _mm256_srli_epi64(v, limb_bits);
                d[j] = _mm256_and_si256(v, mask);
            }
            borrow = _mm256_sub_epi64(borrow, up);
        }
        for (int j = 0; j < L; ++j)
            _mm256_storeu_si256(
                reinterpret_cast<__m256i *>(r + static_cast<std::size_t>(j) * r_stride + group(g)),
                d[j]);
    }
}

// The rows for i < n, four coefficients at a time; the last ones, fewer
// than four, through a group of their own on the stack.
//
// Why the doubles stay exact, for L <= 24 limbs and p < 2^(46 L - 1): every
// factor of a product is in [0, 2^46), so a product is below 2^92 and its
// split exact. A column takes at most 3 L products (L of each term and L of
// the multiple of p), so what goes up from it is below 3 L 2^46 + 2^8, and
// its low sum below that plus 3 L 2^45: 108 2^46 + 2^8 < 2^53 at L = 24. The
// high sums are multiples of 2^46 below 3 L 2^92 < 2^99, exact too. c =
// (q1 b1 + q0 b0 + (the multiple) p) / 2^(46 L) < 2p^2 / 2^(46 L) + p < 2p,
// so nothing goes up from the top column.
template <int L, int Terms>
void submul_rows(u64 *r, std::size_t r_stride, const u64 *b1, const u64 *b0, std::size_t b_stride,
                 std::size_t n, const u64 *q1, const u64 *q0, const u64 *p, u64 neg_inv) {
    Multipliers<L> m;
    for (int j = 0; j < L; ++j) {
        m.q1[j] = broadcast(static_cast<double>(q1[j]));
        m.q0[j] = broadcast(Terms == 2 ? static_cast<double>(q0[j]) : 0.0);
        m.p[j] = broadcast(static_cast<double>(p[j]));
    }
    m.neg_inv = broadcast(static_cast<double>(neg_inv));
    std::size_t i = 0;
    if constexpr (L <= interleaved_limbs)
        for (; i + 4 * interleaved_groups <= n; i += 4 * interleaved_groups)
            groups<L, Terms, interleaved_groups>(m, r + i, r_stride, b1 + i,
                                                 Terms == 2 ? b0 + i : b1 + i, b_stride);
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

template <int L, int Terms> constexpr MultiwordRow row() {
    if constexpr (L >= min_limbs && L <= max_limbs)
        return &submul_rows<L, Terms>;
    else
        return nullptr;
}

template <std::size_t... L>
constexpr MultiwordKernel kernel(const char *name, std::index_sequence<L...>) {
    return {name,
            LimbLayout::bits46,
            min_limbs,
            max_limbs,
            {row<static_cast<int>(L), 1>()...},
            {row<static_cast<int>(L), 2>()...}};
}

} // namespace

#if defined(POLYGCD_SIMD_MODEL)
const MultiwordKernel avx2_model_multiword_kernel =
    kernel("avx2-model", std::make_index_sequence<max_row_limbs + 1>());
#else
const MultiwordKernel avx2_multiword_kernel =
    kernel("avx2", std::make_index_sequence<max_row_limbs + 1>());
#endif

} // namespace polygcd
