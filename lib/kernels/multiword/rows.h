// The kernels of euklid on multi-word residues (multiword/multiword.h): each
// is its layout of limbs and its two row updates, for every limb count it
// serves; the Euclidean loop around them is one for all
// (euklid/multiword_euklid.h). A vector kernel's rows live in a file of
// their own compiled for its instruction set, which may use no inline code
// of any library: the linker keeps one copy of each such function for the
// whole program, and it could be the one built for the vector instructions.
// This header, included there, is plain for the same reason.
#pragma once

#include "multiword/layout.h"

#include <cstddef>
#include <cstdint>

namespace polygcd {

// The most limbs a kernel's rows are indexed by.
constexpr int max_row_limbs = 24;

// r[i] -= q1 b1[i] + q0 b0[i] mod p for i < n (submul2), or r[i] -= q1 b1[i]
// (submul; b0 and q0 unused), on Montgomery residues in [0, p), each pointer
// at a row's first coefficient, strides as the layout uses them; limbs of
// q1, q0 and p low first, neg_inv = -p^-1 mod 2^(limb bits).
using MultiwordRow = void (*)(std::uint64_t *r, std::size_t r_stride, const std::uint64_t *b1,
                              const std::uint64_t *b0, std::size_t b_stride, std::size_t n,
                              const std::uint64_t *q1, const std::uint64_t *q0,
                              const std::uint64_t *p, std::uint64_t neg_inv);

struct MultiwordKernel {
    const char *name;
    LimbLayout layout;
    int min_limbs, max_limbs; // the limb counts it has rows for
    MultiwordRow submul[max_row_limbs + 1];
    MultiwordRow submul2[max_row_limbs + 1];
};

// The kernels, each defined in its own file.
extern const MultiwordKernel scalar_multiword_kernel; // 64-bit limbs, portable
#if defined(POLYGCD_X86_KERNELS)
extern const MultiwordKernel adx_multiword_kernel;  // 64-bit limbs, BMI2 and ADX
extern const MultiwordKernel avx2_multiword_kernel; // 46-bit limbs, AVX2 and FMA
extern const MultiwordKernel ifma_multiword_kernel; // 52-bit limbs, AVX-512 IFMA
#endif

} // namespace polygcd
