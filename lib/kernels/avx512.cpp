// The AVX-512 F/DQ kernel: eight residues per instruction. Compiled with
// -mavx512f -mavx512dq and run only where the processor reports both.
#include "kernels/kernel.h"
#include "kernels/rows512.h"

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
    static __m512i multiplier(std::uint64_t qs) { return broadcast(qs >> 32); }
    static __m512i mul(__m512i b, __m512i q, __m512i qs32, __m512i p) {
        const __m512i estimate = _mm512_srli_epi64(_mm512_mul_epu32(qs32, b), 32);
        const __m512i t = _mm512_sub_epi64(_mm512_mul_epu32(q, b), _mm512_mul_epu32(estimate, p));
        return reduce_once(t, p);
    }
};

void submul(std::uint64_t *r, const std::uint64_t *b, std::size_t n, std::uint64_t q,
            std::uint64_t qs, std::uint64_t p) {
    if (p >> 32 == 0)
        submul_rows<Product32>(r, b, n, q, qs, p);
    else
        submul_rows<Product64>(r, b, n, q, qs, p);
}

void submul2(std::uint64_t *r, const std::uint64_t *b1, const std::uint64_t *b0, std::size_t n,
             std::uint64_t q1, std::uint64_t q1s, std::uint64_t q0, std::uint64_t q0s,
             std::uint64_t p, InverseSteps *inverse) {
    if (p >> 32 == 0)
        submul2_rows<Product32>(r, b1, b0, n, q1, q1s, q0, q0s, p, inverse);
    else
        submul2_rows<Product64>(r, b1, b0, n, q1, q1s, q0, q0s, p, inverse);
}

} // namespace

// The tests compile this file once more against a software model of the
// instructions (simd_model.h), as a kernel of its own that runs anywhere.
#if defined(POLYGCD_SIMD_MODEL)
const Kernel avx512_model_kernel = {"avx512-model", 63, submul, submul2};
#else
const Kernel avx512_kernel = {"avx512", 63, submul, submul2};
#endif

} // namespace polygcd
