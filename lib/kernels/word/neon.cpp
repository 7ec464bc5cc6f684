// The NEON kernel, for arm64 processors, four residues per step. Below 2^32
// every product is one of vmull_u32's 32 x 32-bit ones: below 2^31 a residue
// and twice it fit a 32-bit lane, and the whole update runs on four 32-bit
// lanes; from 2^31 it runs on 64-bit lanes, two to a register. From 2^32 to
// 2^50 the products are exact on doubles, with fused multiply-adds. Wider
// moduli take the portable kernel: NEON has no 64 x 64-bit product, and
// building one from 32-bit ones costs more than the scalar multiplier's two
// instructions. NEON is part of every arm64 processor; the kernel is still
// chosen at run time (kernel.cpp) as the others are. The tests compile this
// file once more, on x86-64, against SIMDe's model of the instructions
// (tests/kernels/neon_model.h).
#if defined(POLYGCD_SIMD_MODEL)
#include "neon_model.h"
#else
#include <arm_neon.h>
#endif

#include "kernels/model.h"
#include "kernels/word/kernel.h"
#include "kernels/word/pipelined_pass.h"
#include "word/inverse_steps.h"

#include <cstddef>
#include <cstdint>

namespace polygcd {

namespace {

// --- Below 2^31: four 32-bit lanes ---

// Four residues from their 64-bit words: vld2 takes the words apart into
// their low halves, the residues, and their high halves, which are 0.
inline uint32x4_t load4(const std::uint64_t *x) {
    return vld2q_u32(reinterpret_cast<const std::uint32_t *>(x)).val[0];
}
inline void store4(std::uint64_t *x, uint32x4_t v) {
    const uint32x4x2_t words = {{v, vdupq_n_u32(0)}};
    vst2q_u32(reinterpret_cast<std::uint32_t *>(x), words);
}

// The high 32 bits of x * y in each lane.
inline uint32x4_t mulhi32(uint32x4_t x, uint32x4_t y) {
    const uint64x2_t low = vmull_u32(vget_low_u32(x), vget_low_u32(y));
    const uint64x2_t high = vmull_high_u32(x, y);
    return vuzp2q_u32(vreinterpretq_u32_u64(low), vreinterpretq_u32_u64(high));
}

// t - p where that does not wrap, for t < 2p: the smaller of the two.
inline uint32x4_t reduce_once32(uint32x4_t t, uint32x4_t p) {
    return vminq_u32(t, vsubq_u32(t, p));
}

// r - t mod p for r, t < p.
inline uint32x4_t sub_mod32(uint32x4_t r, uint32x4_t t, uint32x4_t p) {
    const uint32x4_t d = vsubq_u32(r, t);
    return vminq_u32(d, vaddq_u32(d, p));
}

// q b mod p, Shoup's way with the multiplier qs32 = floor(q 2^32 / p): the
// estimate is at most one short, so q b - estimate p lies in [0, 2p), which
// the low 32 bits of each product give exactly.
inline uint32x4_t mul32(uint32x4_t b, uint32x4_t q, uint32x4_t qs32, uint32x4_t p) {
    const uint32x4_t estimate = mulhi32(qs32, b);
    return reduce_once32(vmlsq_u32(vmulq_u32(q, b), estimate, p), p);
}

struct Lanes32 {
    uint32x4_t q1, q1s, q0, q0s, p;
    Lanes32(std::uint64_t q1_in, std::uint64_t q1s_in, std::uint64_t q0_in, std::uint64_t q0s_in,
            std::uint64_t p_in)
        : q1(vdupq_n_u32(static_cast<std::uint32_t>(q1_in))),
          q1s(vdupq_n_u32(static_cast<std::uint32_t>(q1s_in >> 32))),
          q0(vdupq_n_u32(static_cast<std::uint32_t>(q0_in))),
          q0s(vdupq_n_u32(static_cast<std::uint32_t>(q0s_in >> 32))),
          p(vdupq_n_u32(static_cast<std::uint32_t>(p_in))) {}
    void submul(std::uint64_t *r, const std::uint64_t *b) const {
        store4(r, sub_mod32(load4(r), mul32(load4(b), q1, q1s, p), p));
    }
    // The two halves of submul2's update (kernels/word/pipelined_pass.h):
    // q1 b1 + q0 b0 mod p, and r less it.
    uint32x4_t first_half(const std::uint64_t *, const std::uint64_t *b1,
                          const std::uint64_t *b0) const {
        return reduce_once32(vaddq_u32(mul32(load4(b1), q1, q1s, p), mul32(load4(b0), q0, q0s, p)),
                             p);
    }
    void second_half(std::uint64_t *r, uint32x4_t t) const { store4(r, sub_mod32(load4(r), t, p)); }
};

// --- From 2^31 to 2^32: 64-bit lanes, where 2p fits ---

// x - m where x >= m, else x.
inline uint64x2_t minus_if_at_least(uint64x2_t x, uint64x2_t m) {
    return vsubq_u64(x, vandq_u64(vcgeq_u64(x, m), m));
}

// q b mod p for two residues, up to 2p: in [0, 2p), the products taken on
// their low halves.
inline uint64x2_t mul64(uint64x2_t b, uint32x2_t q, uint32x2_t qs32, uint32x2_t p) {
    const uint32x2_t b32 = vmovn_u64(b);
    const uint32x2_t estimate = vshrn_n_u64(vmull_u32(qs32, b32), 32);
    return vmlsl_u32(vmull_u32(q, b32), estimate, p);
}

// Each product is left in [0, 2p) and the whole update reduced at the end:
// r + 4p - t1 - t0 lies in (0, 5p), below 2^35, and subtracting 4p, 2p and p
// where they fit brings it into [0, p).
struct Lanes64 {
    uint32x2_t q1, q1s, q0, q0s, p;
    uint64x2_t p1, p2, p4;
    Lanes64(std::uint64_t q1_in, std::uint64_t q1s_in, std::uint64_t q0_in, std::uint64_t q0s_in,
            std::uint64_t p_in)
        : q1(vdup_n_u32(static_cast<std::uint32_t>(q1_in))),
          q1s(vdup_n_u32(static_cast<std::uint32_t>(q1s_in >> 32))),
          q0(vdup_n_u32(static_cast<std::uint32_t>(q0_in))),
          q0s(vdup_n_u32(static_cast<std::uint32_t>(q0s_in >> 32))),
          p(vdup_n_u32(static_cast<std::uint32_t>(p_in))), p1(vdupq_n_u64(p_in)),
          p2(vdupq_n_u64(2 * p_in)), p4(vdupq_n_u64(4 * p_in)) {}
    void submul(std::uint64_t *r, const std::uint64_t *b) const {
        for (int half = 0; half < 4; half += 2) {
            // r + 2p - t in (0, 3p)
            const uint64x2_t s = vsubq_u64(vaddq_u64(vld1q_u64(r + half), p2),
                                           mul64(vld1q_u64(b + half), q1, q1s, p));
            vst1q_u64(r + half, minus_if_at_least(minus_if_at_least(s, p2), p1));
        }
    }
    // The two halves of submul2's update: t1 + t0 for both pairs, then r
    // less that, reduced.
    uint64x2x2_t first_half(const std::uint64_t *, const std::uint64_t *b1,
                            const std::uint64_t *b0) const {
        uint64x2x2_t t;
        for (std::size_t half = 0; half < 2; ++half)
            t.val[half] = vaddq_u64(mul64(vld1q_u64(b1 + 2 * half), q1, q1s, p),
                                    mul64(vld1q_u64(b0 + 2 * half), q0, q0s, p));
        return t;
    }
    void second_half(std::uint64_t *r, uint64x2x2_t t) const {
        for (std::size_t half = 0; half < 2; ++half) {
            const uint64x2_t s = vsubq_u64(vaddq_u64(vld1q_u64(r + 2 * half), p4), t.val[half]);
            vst1q_u64(r + 2 * half,
                      minus_if_at_least(minus_if_at_least(minus_if_at_least(s, p4), p2), p1));
        }
    }
};

// --- From 2^32 to 2^50: exact products on doubles, two lanes ---
//
// As in the AVX2 kernel: residues below 2^50 are exact doubles, and a
// product q b is exactly hi - nlo, hi = fl(q b) and nlo = fl(hi - q b) by one
// fused multiply-subtract, |nlo| <= 2^46; with e the integer nearest hi / p
// (from the rounded reciprocal of p, to within one), hi - e p is an integer
// of at most 1.5p, exact from one more. r - (that for q1 b1) - (that for
// q0 b0) lies within 3.6p < 2^52, and one more round of the same brings it
// into (-p, p). Words below 2^53 convert to doubles and back exactly.

// q b - e p for the e nearest q b / p: an integer of magnitude at most 1.5p.
inline float64x2_t product_near_zero(float64x2_t q, float64x2_t b, float64x2_t p,
                                     float64x2_t p_inverse) {
    const float64x2_t hi = vmulq_f64(q, b);
    const float64x2_t nlo = vfmsq_f64(hi, q, b);
    const float64x2_t e = vrndnq_f64(vmulq_f64(hi, p_inverse));
    return vsubq_f64(vfmsq_f64(hi, e, p), nlo);
}

// Rows of words (Balanced false), or (true) rows kept as balanced doubles
// through euklid (word/row_form.h): every value, and the multipliers, of
// magnitude at most (p + 1) / 2, so that each product's term has magnitude
// below 0.75p and r less two of them below 2p + 1 (the AVX2 kernel's
// bounds), and taking away the nearest multiple of p leaves (p + 1) / 2 at
// most again: no conversions, and no correction into [0, p).
template <bool Balanced> struct Doubles {
    float64x2_t q1, q0, p, p_inverse;
    static double multiplier(std::uint64_t q, std::uint64_t p) {
        return Balanced ? balanced_double(q, p) : static_cast<double>(q);
    }
    Doubles(std::uint64_t q1_in, std::uint64_t /*q1s*/, std::uint64_t q0_in, std::uint64_t /*q0s*/,
            std::uint64_t p_in)
        : q1(vdupq_n_f64(multiplier(q1_in, p_in))), q0(vdupq_n_f64(multiplier(q0_in, p_in))),
          p(vdupq_n_f64(static_cast<double>(p_in))),
          p_inverse(vdupq_n_f64(1.0 / static_cast<double>(p_in))) {}
    static float64x2_t load(const std::uint64_t *x) {
        if constexpr (Balanced)
            return vreinterpretq_f64_u64(vld1q_u64(x));
        else
            return vcvtq_f64_u64(vld1q_u64(x));
    }
    // v less its nearest multiple of p, stored: as it is, or on words, with
    // p added where it is below 0 (v within 3.6p).
    void store(std::uint64_t *x, float64x2_t v) const {
        const float64x2_t w = vfmsq_f64(v, vrndnq_f64(vmulq_f64(v, p_inverse)), p);
        if constexpr (Balanced) {
            vst1q_u64(x, vreinterpretq_u64_f64(w));
        } else {
            const uint64x2_t below = vcltzq_f64(w);
            vst1q_u64(x, vcvtq_u64_f64(vaddq_f64(w, vreinterpretq_f64_u64(vandq_u64(
                                                        below, vreinterpretq_u64_f64(p))))));
        }
    }
    void submul(std::uint64_t *r, const std::uint64_t *b) const {
        for (int half = 0; half < 4; half += 2)
            store(r + half,
                  vsubq_f64(load(r + half), product_near_zero(q1, load(b + half), p, p_inverse)));
    }
    // The two halves of submul2's update: r less both products' terms, for
    // both pairs; then that less its nearest multiple of p, stored.
    static float64x2_t less_terms(float64x2_t r, float64x2_t x1, float64x2_t x0, const Doubles &d) {
        return vsubq_f64(vsubq_f64(r, product_near_zero(d.q1, x1, d.p, d.p_inverse)),
                         product_near_zero(d.q0, x0, d.p, d.p_inverse));
    }
    float64x2x2_t first_half(const std::uint64_t *r, const std::uint64_t *b1,
                             const std::uint64_t *b0) const {
        float64x2x2_t v;
        for (std::size_t half = 0; half < 2; ++half)
            v.val[half] =
                less_terms(load(r + 2 * half), load(b1 + 2 * half), load(b0 + 2 * half), *this);
        return v;
    }
    void second_half(std::uint64_t *r, float64x2x2_t v) const {
        for (std::size_t half = 0; half < 2; ++half)
            store(r + 2 * half, v.val[half]);
    }
    // One residue, in both lanes, for the first residues of a row in the
    // balanced form (pass_in_form).
    void update_one(std::uint64_t *r, const std::uint64_t *b1, const std::uint64_t *b0) const {
        const auto one = [](const std::uint64_t *x) {
            return vreinterpretq_f64_u64(vld1q_dup_u64(x));
        };
        const float64x2_t v = less_terms(one(r), one(b1), one(b0), *this);
        const float64x2_t w = vfmsq_f64(v, vrndnq_f64(vmulq_f64(v, p_inverse)), p);
        vst1q_lane_u64(r, vreinterpretq_u64_f64(w), 0);
    }
};

void submul_balanced(std::uint64_t *r, const std::uint64_t *b, std::size_t n, std::uint64_t q,
                     std::uint64_t qs, std::uint64_t p) {
    const Doubles<true> lanes(q, qs, 0, 0, p);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        lanes.submul(r + i, b + i);
    tail_as_group<4>(r + i, b + i, b + i, n - i,
                     [&](std::uint64_t *rt, const std::uint64_t *bt, const std::uint64_t *) {
                         lanes.submul(rt, bt);
                     });
}

// A step of the inverse every 16 residues.
constexpr std::size_t residues_per_step = 16;

void submul2_balanced(std::uint64_t *r, const std::uint64_t *b1, const std::uint64_t *b0,
                      std::size_t n, std::uint64_t q1, std::uint64_t q1s, std::uint64_t q0,
                      std::uint64_t q0s, std::uint64_t p, InverseSteps *inverse) {
    pass_in_form<residues_per_step>(Doubles<true>(q1, q1s, q0, q0s, p), r, b1, b0, n, inverse);
}

// Through euklid the rows of moduli from 2^32 to the kernel's 2^50 stay
// balanced doubles.
constexpr RowsInForm balanced_rows = {RowForm::balanced_doubles, std::uint64_t{1} << 32,
                                      std::uint64_t{1} << 50, submul_balanced, submul2_balanced};

template <class Lanes>
void submul_rows(std::uint64_t *r, const std::uint64_t *b, std::size_t n, std::uint64_t q,
                 std::uint64_t qs, std::uint64_t p) {
    const Lanes lanes(q, qs, 0, 0, p);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        lanes.submul(r + i, b + i);
    scalar_kernel.submul(r + i, b + i, n - i, q, qs, p);
}

template <class Lanes>
void submul2_rows(std::uint64_t *r, const std::uint64_t *b1, const std::uint64_t *b0, std::size_t n,
                  std::uint64_t q1, std::uint64_t q1s, std::uint64_t q0, std::uint64_t q0s,
                  std::uint64_t p, InverseSteps *inverse) {
    const std::size_t i =
        pipelined_pass<residues_per_step>(Lanes(q1, q1s, q0, q0s, p), r, b1, b0, n, inverse);
    scalar_kernel.submul2(r + i, b1 + i, b0 + i, n - i, q1, q1s, q0, q0s, p, inverse);
}

void submul(std::uint64_t *r, const std::uint64_t *b, std::size_t n, std::uint64_t q,
            std::uint64_t qs, std::uint64_t p) {
    if (p >> 31 == 0)
        submul_rows<Lanes32>(r, b, n, q, qs, p);
    else if (p >> 32 == 0)
        submul_rows<Lanes64>(r, b, n, q, qs, p);
    else
        submul_rows<Doubles<false>>(r, b, n, q, qs, p);
}

void submul2(std::uint64_t *r, const std::uint64_t *b1, const std::uint64_t *b0, std::size_t n,
             std::uint64_t q1, std::uint64_t q1s, std::uint64_t q0, std::uint64_t q0s,
             std::uint64_t p, InverseSteps *inverse) {
    if (p >> 31 == 0)
        submul2_rows<Lanes32>(r, b1, b0, n, q1, q1s, q0, q0s, p, inverse);
    else if (p >> 32 == 0)
        submul2_rows<Lanes64>(r, b1, b0, n, q1, q1s, q0, q0s, p, inverse);
    else
        submul2_rows<Doubles<false>>(r, b1, b0, n, q1, q1s, q0, q0s, p, inverse);
}

} // namespace

extern const Kernel POLYGCD_KERNEL_OBJECT(neon_kernel) = {POLYGCD_KERNEL_NAME("neon"), 50, submul,
                                                          submul2, &balanced_rows};

} // namespace polygcd
