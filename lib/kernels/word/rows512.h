// The row loops of the 512-bit kernels, eight residues per step, for a
// kernel file to instantiate with its own product: a type Mul with
//   static __m512i multiplier(std::uint64_t qs)   q's multiplier, from shoup(q, p)
//   static __m512i mul(b, q, multiplier, p)       q * b mod p per lane, in [0, p)
//   static constexpr std::size_t residues_per_step  the spacing of the inverse's
//                                                  steps in its two-term rows
// Everything here has internal linkage, so each kernel file, compiled for its
// own instruction set, keeps its own copy.
#pragma once

// GCC 12 warns inside its own intrinsics, whose results start from a
// deliberately undefined vector (_mm512_undefined_epi32): a false positive.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#if defined(POLYGCD_SIMD_MODEL)
#include "simd_model.h"
#else
#include <immintrin.h>
#endif

#include "word/inverse_steps.h"

#include <cstddef>
#include <cstdint>

namespace polygcd {

namespace {

#if !defined(POLYGCD_SIMD_MODEL)
using mask8 = __mmask8;
#endif

inline __m512i broadcast(std::uint64_t x) { return _mm512_set1_epi64(static_cast<long long>(x)); }

// t in [0, 2p) to [0, p): t - p wraps above t exactly when t < p.
inline __m512i reduce_once(__m512i t, __m512i p) {
    return _mm512_min_epu64(t, _mm512_sub_epi64(t, p));
}

// r - t mod p: when r < t the difference wraps, and adding p brings it back
// below it.
inline __m512i sub_mod(__m512i r, __m512i t, __m512i p) {
    const __m512i d = _mm512_sub_epi64(r, t);
    return _mm512_min_epu64(d, _mm512_add_epi64(d, p));
}

inline mask8 tail_mask(std::size_t left) { return static_cast<mask8>((1u << left) - 1); }

// The row loops: r[i] = update(r[i], b[i]) and r[i] = update(r[i], b1[i],
// b0[i]) for i < n, eight residues at a time, the last ones masked; the
// second with a step of the inverse, when there is one, every Spacing
// residues: 16, or 8 in rows of more products, such as Shoup's on 64-bit
// lanes, whose vector takes about as long as a step waits (bench/HISTORY.md,
// section 33).
constexpr std::size_t residues_per_step = 16, wide_residues_per_step = 8;
template <class Update>
void submul_loop(std::uint64_t *r, const std::uint64_t *b, std::size_t n, const Update &update) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
        _mm512_storeu_si512(r + i, update(_mm512_loadu_si512(r + i), _mm512_loadu_si512(b + i)));
    if (i < n) {
        const mask8 m = tail_mask(n - i);
        _mm512_mask_storeu_epi64(
            r + i, m,
            update(_mm512_maskz_loadu_epi64(m, r + i), _mm512_maskz_loadu_epi64(m, b + i)));
    }
}

template <std::size_t Spacing = residues_per_step, class Update>
void submul2_loop(std::uint64_t *r, const std::uint64_t *b1, const std::uint64_t *b0, std::size_t n,
                  InverseSteps *inverse, const Update &update) {
    const auto vectors = [&](std::size_t i) {
        _mm512_storeu_si512(r + i, update(_mm512_loadu_si512(r + i), _mm512_loadu_si512(b1 + i),
                                          _mm512_loadu_si512(b0 + i)));
    };
    const std::size_t i = groups_with_steps<8, Spacing>(n, inverse, vectors);
    if (i < n) {
        const mask8 m = tail_mask(n - i);
        _mm512_mask_storeu_epi64(r + i, m,
                                 update(_mm512_maskz_loadu_epi64(m, r + i),
                                        _mm512_maskz_loadu_epi64(m, b1 + i),
                                        _mm512_maskz_loadu_epi64(m, b0 + i)));
    }
}

// r[i] = r[i] - q * b[i] mod p for i < n, by Mul's products.
template <class Mul>
void submul_rows(std::uint64_t *r, const std::uint64_t *b, std::size_t n, std::uint64_t q,
                 std::uint64_t qs, std::uint64_t p) {
    const __m512i vq = broadcast(q), vqs = Mul::multiplier(qs), vp = broadcast(p);
    submul_loop(r, b, n,
                [&](__m512i vr, __m512i vb) { return sub_mod(vr, Mul::mul(vb, vq, vqs, vp), vp); });
}

// r[i] = r[i] - q1 * b1[i] - q0 * b0[i] mod p for i < n, by Mul's products,
// with the steps of inverse.
template <class Mul>
void submul2_rows(std::uint64_t *r, const std::uint64_t *b1, const std::uint64_t *b0, std::size_t n,
                  std::uint64_t q1, std::uint64_t q1s, std::uint64_t q0, std::uint64_t q0s,
                  std::uint64_t p, InverseSteps *inverse) {
    const __m512i vq1 = broadcast(q1), vq1s = Mul::multiplier(q1s);
    const __m512i vq0 = broadcast(q0), vq0s = Mul::multiplier(q0s);
    const __m512i vp = broadcast(p);
    submul2_loop<Mul::residues_per_step>(
        r, b1, b0, n, inverse, [&](__m512i vr, __m512i v1, __m512i v0) {
            const __m512i t =
                _mm512_add_epi64(Mul::mul(v1, vq1, vq1s, vp), Mul::mul(v0, vq0, vq0s, vp));
            return sub_mod(vr, reduce_once(t, vp), vp);
        });
}

} // namespace

} // namespace polygcd
