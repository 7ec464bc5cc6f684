// The AVX-512 F/DQ kernel: eight residues per instruction. Compiled with
// -mavx512f -mavx512dq and run only where the processor reports both.
#include "kernel.h"

// GCC 12 warns inside its own intrinsics, whose results start from a
// deliberately undefined vector (_mm512_undefined_epi32): a false positive.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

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

// t in [0, 2p) to [0, p): t - p wraps above t exactly when t < p.
inline __m512i reduce_once(__m512i t, __m512i p) {
    return _mm512_min_epu64(t, _mm512_sub_epi64(t, p));
}

// q * b mod p, Shoup's way.
inline __m512i mul_shoup(__m512i b, __m512i q, __m512i qs, __m512i p) {
    const __m512i estimate = mulhi(qs, b);
    const __m512i t = _mm512_sub_epi64(_mm512_mullo_epi64(q, b), _mm512_mullo_epi64(estimate, p));
    return reduce_once(t, p);
}

// The same for p < 2^32, where every factor fits 32 bits and each product is
// one vpmuludq: qs32 = floor(q * 2^32 / p), the 64-bit multiplier shifted.
inline __m512i mul_shoup32(__m512i b, __m512i q, __m512i qs32, __m512i p) {
    const __m512i estimate = _mm512_srli_epi64(_mm512_mul_epu32(qs32, b), 32);
    const __m512i t = _mm512_sub_epi64(_mm512_mul_epu32(q, b), _mm512_mul_epu32(estimate, p));
    return reduce_once(t, p);
}

// r - t mod p: when r < t the difference wraps, and adding p brings it back
// below it.
inline __m512i sub_mod(__m512i r, __m512i t, __m512i p) {
    const __m512i d = _mm512_sub_epi64(r, t);
    return _mm512_min_epu64(d, _mm512_add_epi64(d, p));
}

__mmask8 tail_mask(std::size_t left) { return static_cast<__mmask8>((1u << left) - 1); }

__m512i broadcast(std::uint64_t x) { return _mm512_set1_epi64(static_cast<long long>(x)); }

// One product q * b mod p per lane: mul_shoup for any p < 2^63, with the
// 64-bit multiplier; mul_shoup32 for p < 2^32, with its top half.
struct Wide {
    static __m512i multiplier(std::uint64_t qs) { return broadcast(qs); }
    static __m512i mul(__m512i b, __m512i q, __m512i qs, __m512i p) {
        return mul_shoup(b, q, qs, p);
    }
};
struct Narrow {
    static __m512i multiplier(std::uint64_t qs) { return broadcast(qs >> 32); }
    static __m512i mul(__m512i b, __m512i q, __m512i qs, __m512i p) {
        return mul_shoup32(b, q, qs, p);
    }
};

template <class Mul>
void submul_with(std::uint64_t *r, const std::uint64_t *b, std::size_t n, std::uint64_t q,
                 std::uint64_t qs, std::uint64_t p) {
    const __m512i vq = broadcast(q);
    const __m512i vqs = Mul::multiplier(qs);
    const __m512i vp = broadcast(p);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m512i vb = _mm512_loadu_si512(b + i);
        const __m512i vr = _mm512_loadu_si512(r + i);
        _mm512_storeu_si512(r + i, sub_mod(vr, Mul::mul(vb, vq, vqs, vp), vp));
    }
    if (i < n) {
        const __mmask8 m = tail_mask(n - i);
        const __m512i vb = _mm512_maskz_loadu_epi64(m, b + i);
        const __m512i vr = _mm512_maskz_loadu_epi64(m, r + i);
        _mm512_mask_storeu_epi64(r + i, m, sub_mod(vr, Mul::mul(vb, vq, vqs, vp), vp));
    }
}

template <class Mul>
void submul2_with(std::uint64_t *r, const std::uint64_t *b1, const std::uint64_t *b0, std::size_t n,
                  std::uint64_t q1, std::uint64_t q1s, std::uint64_t q0, std::uint64_t q0s,
                  std::uint64_t p) {
    const __m512i vq1 = broadcast(q1);
    const __m512i vq1s = Mul::multiplier(q1s);
    const __m512i vq0 = broadcast(q0);
    const __m512i vq0s = Mul::multiplier(q0s);
    const __m512i vp = broadcast(p);
    const auto step = [&](__m512i vr, __m512i v1, __m512i v0) {
        const __m512i t =
            _mm512_add_epi64(Mul::mul(v1, vq1, vq1s, vp), Mul::mul(v0, vq0, vq0s, vp));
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

void submul(std::uint64_t *r, const std::uint64_t *b, std::size_t n, std::uint64_t q,
            std::uint64_t qs, std::uint64_t p) {
    if (p >> 32 == 0)
        submul_with<Narrow>(r, b, n, q, qs, p);
    else
        submul_with<Wide>(r, b, n, q, qs, p);
}

void submul2(std::uint64_t *r, const std::uint64_t *b1, const std::uint64_t *b0, std::size_t n,
             std::uint64_t q1, std::uint64_t q1s, std::uint64_t q0, std::uint64_t q0s,
             std::uint64_t p) {
    if (p >> 32 == 0)
        submul2_with<Narrow>(r, b1, b0, n, q1, q1s, q0, q0s, p);
    else
        submul2_with<Wide>(r, b1, b0, n, q1, q1s, q0, q0s, p);
}

} // namespace

const Kernel avx512_kernel = {"avx512", 63, submul, submul2};

} // namespace polygcd
