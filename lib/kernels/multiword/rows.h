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
#include <utility>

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

// A kernel's table: its name and layout, and for each limb count from
// min_limbs to max_limbs its rows, Rows::row<L, Terms>() (a pointer to the
// file's own row template), null outside them. Rows is a type of the
// kernel's own file, so the table is made there alone, at compile time.
template <class Rows, int min_limbs, int max_limbs, int L, int Terms>
constexpr MultiwordRow row_of() {
    if constexpr (L >= min_limbs && L <= max_limbs)
        return Rows::template row<L, Terms>();
    else
        return nullptr;
}

template <class Rows, int min_limbs, int max_limbs, std::size_t... L>
constexpr MultiwordKernel kernel_of(const char *name, LimbLayout layout,
                                    std::index_sequence<L...>) {
    return {name,
            layout,
            min_limbs,
            max_limbs,
            {row_of<Rows, min_limbs, max_limbs, static_cast<int>(L), 1>()...},
            {row_of<Rows, min_limbs, max_limbs, static_cast<int>(L), 2>()...}};
}

template <class Rows, int min_limbs, int max_limbs>
constexpr MultiwordKernel kernel_of(const char *name, LimbLayout layout) {
    return kernel_of<Rows, min_limbs, max_limbs>(name, layout,
                                                 std::make_index_sequence<max_row_limbs + 1>());
}

// The kernels, each defined in its own file.
extern const MultiwordKernel scalar_multiword_kernel; // 64-bit limbs, portable
#if defined(POLYGCD_X86_KERNELS)
extern const MultiwordKernel adx_multiword_kernel;  // 64-bit limbs, BMI2 and ADX
extern const MultiwordKernel avx2_multiword_kernel; // 46-bit limbs, AVX2 and FMA
extern const MultiwordKernel ifma_multiword_kernel; // 52-bit limbs, AVX-512 IFMA
#endif

} // namespace polygcd
