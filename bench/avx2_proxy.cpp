// A stand-in for the 512-bit kernels' speed on a processor without AVX-512,
// for the benchmarks only: the rows of the AVX-512 kernel's path below 2^32
// (one vpmuludq per product), four residues per 256-bit AVX2 vector, with
// the steps of an inverse taken every 16 residues as that kernel takes them.
// Its figures say how the division's fixed cost behaves beside rows that
// fast; they are not the figures of the 512-bit kernels. Compiled with
// -mavx2 and run only where the processor has AVX2; the last residues of a
// row go to the scalar kernel, so that no inline code of the library is
// compiled here for AVX2.
#include "avx2_proxy.h"
#include "word/inverse_steps.h"

#include <immintrin.h>

namespace {

using polygcd::InverseSteps;

inline __m256i broadcast(std::uint64_t x) { return _mm256_set1_epi64x(static_cast<long long>(x)); }

// t in [0, 2p) to [0, p) without AVX-512's vpminuq: t is below 2^33, so
// t - p is negative, as a signed lane, exactly when t < p.
inline __m256i reduce_once(__m256i t, __m256i p) {
    const __m256i u = _mm256_sub_epi64(t, p);
    return _mm256_blendv_epi8(u, t, _mm256_cmpgt_epi64(_mm256_setzero_si256(), u));
}

// q * b mod p for p < 2^32, Shoup's way with the 32-bit multiplier.
inline __m256i mul(__m256i b, __m256i q, __m256i qs32, __m256i p) {
    const __m256i estimate = _mm256_srli_epi64(_mm256_mul_epu32(qs32, b), 32);
    const __m256i t = _mm256_sub_epi64(_mm256_mul_epu32(q, b), _mm256_mul_epu32(estimate, p));
    return reduce_once(t, p);
}

// r - t mod p for r, t < p.
inline __m256i sub_mod(__m256i r, __m256i t, __m256i p) {
    return reduce_once(_mm256_add_epi64(_mm256_sub_epi64(r, t), p), p);
}

void submul(std::uint64_t *r, const std::uint64_t *b, std::size_t n, std::uint64_t q,
            std::uint64_t qs, std::uint64_t p) {
    const __m256i vq = broadcast(q), vqs = broadcast(qs >> 32), vp = broadcast(p);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        auto *ri = reinterpret_cast<__m256i *>(r + i);
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + i));
        _mm256_storeu_si256(ri, sub_mod(_mm256_loadu_si256(ri), mul(vb, vq, vqs, vp), vp));
    }
    polygcd::scalar_kernel.submul(r + i, b + i, n - i, q, qs, p);
}

void submul2(std::uint64_t *r, const std::uint64_t *b1, const std::uint64_t *b0, std::size_t n,
             std::uint64_t q1, std::uint64_t q1s, std::uint64_t q0, std::uint64_t q0s,
             std::uint64_t p, InverseSteps *inverse) {
    const __m256i vq1 = broadcast(q1), vq1s = broadcast(q1s >> 32);
    const __m256i vq0 = broadcast(q0), vq0s = broadcast(q0s >> 32), vp = broadcast(p);
    const auto four = [&](std::size_t i) {
        auto *ri = reinterpret_cast<__m256i *>(r + i);
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b1 + i));
        const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b0 + i));
        const __m256i t =
            reduce_once(_mm256_add_epi64(mul(v1, vq1, vq1s, vp), mul(v0, vq0, vq0s, vp)), vp);
        _mm256_storeu_si256(ri, sub_mod(_mm256_loadu_si256(ri), t, vp));
    };
    std::size_t i = 0;
    if (inverse != nullptr)
        for (; i + 16 <= n && !inverse_steps_done(*inverse); i += 16) {
            take_inverse_step(*inverse);
            four(i);
            four(i + 4);
            four(i + 8);
            four(i + 12);
        }
    for (; i + 4 <= n; i += 4)
        four(i);
    polygcd::scalar_kernel.submul2(r + i, b1 + i, b0 + i, n - i, q1, q1s, q0, q0s, p, nullptr);
}

} // namespace

const polygcd::Kernel avx2_proxy_kernel = {"avx2-proxy", 32, submul, submul2};
