// The row updates of euklid on residues of L limbs of 52 bits, with limb j
// of every coefficient in row j of its polynomial (stride apart), so that a
// vector holds limb j of eight coefficients. The loop around them
// (wide_ifma_loop.cpp) is baseline code; only the rows need the vector
// instructions, and they live in a file of their own (wide_ifma.cpp) that
// uses no inline code of any library: the linker keeps one copy of each
// such function for the whole program, and it could be the one built for
// AVX-512. This header, included there, is plain for the same reason.
#pragma once

#include <cstddef>
#include <cstdint>

namespace polygcd {

constexpr int ifma_min_limbs = 2, ifma_max_limbs = 21;

// r[i] -= q1 b1[i] + q0 b0[i] mod p for i < n (submul2), or r[i] -= q1 b1[i]
// (submul), on Montgomery residues (R = 2^(52 L)) in [0, p); limbs of
// q1, q0 and p given low first, neg_inv = -p^-1 mod 2^52.
using WideRow = void (*)(std::uint64_t *r, std::size_t r_stride, const std::uint64_t *b1,
                         const std::uint64_t *b0, std::size_t b_stride, std::size_t n,
                         const std::uint64_t *q1, const std::uint64_t *q0,
                         const std::uint64_t *p, std::uint64_t neg_inv);

// Both, indexed by L.
struct WideRows {
    WideRow submul[ifma_max_limbs + 1];
    WideRow submul2[ifma_max_limbs + 1];
};

extern const WideRows ifma_wide_rows;
// The same compiled against the instructions' model, for the tests.
extern const WideRows ifma_model_wide_rows;

} // namespace polygcd
