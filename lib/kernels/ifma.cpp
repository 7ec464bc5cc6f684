// The AVX-512 IFMA kernel, for p < 2^50: Shoup's multiplication on 52-bit
// limbs with vpmadd52lo/hi. Compiled with -mavx512f -mavx512ifma and run only
// where the processor reports both.
#include "kernel.h"

// GCC 12 warns inside its own intrinsics, whose results start from a
// deliberately undefined vector (_mm512_undefined_epi32): a false positive.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

namespace polygcd {

namespace {

// Residues are below p < 2^50, so every product the kernel needs has factors
// below 2^52, and q * b - estimate * p lies in [0, 2p), below 2^51: its low 52
// bits are the whole of it.
inline __m512i mul_shoup(__m512i b, __m512i q, __m512i qs52, __m512i p) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i low52 = _mm512_set1_epi64((std::int64_t{1} << 52) - 1);
    const __m512i estimate = _mm512_madd52hi_epu64(zero, qs52, b);
    const __m512i t = _mm512_sub_epi64(_mm512_madd52lo_epu64(zero, q, b),
                                       _mm512_madd52lo_epu64(zero, estimate, p));
    const __m512i t52 = _mm512_and_si512(t, low52);
    return _mm512_min_epu64(t52, _mm512_sub_epi64(t52, p));
}

inline __m512i sub_mod(__m512i r, __m512i t, __m512i p) {
    const __m512i d = _mm512_sub_epi64(r, t);
    return _mm512_min_epu64(d, _mm512_add_epi64(d, p));
}

inline __m512i reduce_once(__m512i t, __m512i p) {
    return _mm512_min_epu64(t, _mm512_sub_epi64(t, p));
}

__mmask8 tail_mask(std::size_t left) { return static_cast<__mmask8>((1u << left) - 1); }

// floor(q * 2^52 / p) is floor(shoup(q, p) / 2^12): the 64-bit multiplier,
// shifted.
inline __m512i shoup52(std::uint64_t qs) {
    return _mm512_set1_epi64(static_cast<long long>(qs >> 12));
}

void submul(std::uint64_t *r, const std::uint64_t *b, std::size_t n, std::uint64_t q,
            std::uint64_t qs, std::uint64_t p) {
    const __m512i vq = _mm512_set1_epi64(static_cast<long long>(q));
    const __m512i vqs = shoup52(qs);
    const __m512i vp = _mm512_set1_epi64(static_cast<long long>(p));
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m512i vb = _mm512_loadu_si512(b + i);
        const __m512i vr = _mm512_loadu_si512(r + i);
        _mm512_storeu_si512(r + i, sub_mod(vr, mul_shoup(vb, vq, vqs, vp), vp));
    }
    if (i < n) {
        const __mmask8 m = tail_mask(n - i);
        const __m512i vb = _mm512_maskz_loadu_epi64(m, b + i);
        const __m512i vr = _mm512_maskz_loadu_epi64(m, r + i);
        _mm512_mask_storeu_epi64(r + i, m, sub_mod(vr, mul_shoup(vb, vq, vqs, vp), vp));
    }
}

void submul2(std::uint64_t *r, const std::uint64_t *b1, const std::uint64_t *b0, std::size_t n,
             std::uint64_t q1, std::uint64_t q1s, std::uint64_t q0, std::uint64_t q0s,
             std::uint64_t p) {
    const __m512i vq1 = _mm512_set1_epi64(static_cast<long long>(q1));
    const __m512i vq1s = shoup52(q1s);
    const __m512i vq0 = _mm512_set1_epi64(static_cast<long long>(q0));
    const __m512i vq0s = shoup52(q0s);
    const __m512i vp = _mm512_set1_epi64(static_cast<long long>(p));
    const auto step = [&](__m512i vr, __m512i v1, __m512i v0) {
        const __m512i t =
            _mm512_add_epi64(mul_shoup(v1, vq1, vq1s, vp), mul_shoup(v0, vq0, vq0s, vp));
        return sub_mod(vr, reduce_once(t, vp), vp);
    };
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
        _mm512_storeu_si512(r + i, step(_mm512_loadu_si512(r + i), _mm512_loadu_si512(b1 + i),
                                        _mm512_loadu_si512(b0 + i)));
    if (i < n) {
        const __mmask8 m = tail_mask(n - i);
        _mm512_mask_storeu_epi64(r + i, m,
                                 step(_mm512_maskz_loadu_epi64(m, r + i),
                                      _mm512_maskz_loadu_epi64(m, b1 + i),
                                      _mm512_maskz_loadu_epi64(m, b0 + i)));
    }
}

} // namespace

const Kernel ifma_kernel = {"ifma", 50, submul, submul2};

} // namespace polygcd
