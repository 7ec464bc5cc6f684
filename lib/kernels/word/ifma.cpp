// The AVX-512 IFMA kernel, for p < 2^50: Shoup's multiplication on 52-bit
// limbs with vpmadd52lo/hi. Compiled with -mavx512f -mavx512ifma and run only
// where the processor reports both.
#include "kernels/model.h"
#include "kernels/word/kernel.h"
#include "kernels/word/rows512.h"

namespace polygcd {

namespace {

// Residues are below p < 2^50, so every product the kernel needs has factors
// below 2^52, and q * b - estimate * p lies in [0, 2p), below 2^51: its low 52
// bits are the whole of it. The multiplier floor(q * 2^52 / p) is the 64-bit
// one, floor(q * 2^64 / p), shifted.
struct Ifma {
    static __m512i multiplier(std::uint64_t qs) { return broadcast(qs >> 12); }
    static __m512i mul(__m512i b, __m512i q, __m512i qs52, __m512i p) {
        const __m512i zero = _mm512_setzero_si512();
        const __m512i low52 = broadcast((std::uint64_t{1} << 52) - 1);
        const __m512i estimate = _mm512_madd52hi_epu64(zero, qs52, b);
        const __m512i t = _mm512_sub_epi64(_mm512_madd52lo_epu64(zero, q, b),
                                           _mm512_madd52lo_epu64(zero, estimate, p));
        return reduce_once(_mm512_and_si512(t, low52), p);
    }
};

void submul(std::uint64_t *r, const std::uint64_t *b, std::size_t n, std::uint64_t q,
            std::uint64_t qs, std::uint64_t p) {
    submul_rows<Ifma>(r, b, n, q, qs, p);
}

// r - q1 b1 - q0 b0 with one product by p: each of Shoup's q b - e p lies in
// [0, 2p), so their sum, q1 b1 + q0 b0 - (e1 + e0) p, lies in [0, 4p), below
// 2^52, and its low 52 bits are the whole of it; e1 + e0 is below 2^51, so
// that one multiply-add takes (e1 + e0) p. Five multiply-adds a residue
// instead of six.
void submul2(std::uint64_t *r, const std::uint64_t *b1, const std::uint64_t *b0, std::size_t n,
             std::uint64_t q1, std::uint64_t q1s, std::uint64_t q0, std::uint64_t q0s,
             std::uint64_t p, InverseSteps *inverse) {
    const __m512i zero = _mm512_setzero_si512(), low52 = broadcast((std::uint64_t{1} << 52) - 1);
    const __m512i vq1 = broadcast(q1), vq1s = Ifma::multiplier(q1s);
    const __m512i vq0 = broadcast(q0), vq0s = Ifma::multiplier(q0s);
    const __m512i vp = broadcast(p), two_p = broadcast(2 * p);
    submul2_loop(r, b1, b0, n, inverse, [&](__m512i vr, __m512i v1, __m512i v0) {
        const __m512i e = _mm512_madd52hi_epu64(_mm512_madd52hi_epu64(zero, vq1s, v1), vq0s, v0);
        const __m512i t = _mm512_and_si512(
            _mm512_sub_epi64(_mm512_madd52lo_epu64(_mm512_madd52lo_epu64(zero, vq1, v1), vq0, v0),
                             _mm512_madd52lo_epu64(zero, e, vp)),
            low52);
        return sub_mod(vr, reduce_once(reduce_once(t, two_p), vp), vp);
    });
}

} // namespace

// The tests compile this file once more against a software model of the
// instructions (simd_model.h), as a kernel of its own that runs anywhere.
extern const Kernel POLYGCD_KERNEL_OBJECT(ifma_kernel) = {POLYGCD_KERNEL_NAME("ifma"), 50, submul,
                                                          submul2};

} // namespace polygcd
