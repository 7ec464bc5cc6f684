// The portable multi-word kernel: 64-bit limbs, coefficient-major, on any
// 64-bit compiler with unsigned __int128.
#include "kernels/multiword_rows.h"
#include "multiword/limbs.h"

#include <utility>

namespace polygcd {

namespace {

using namespace limbs;

// r[i] -= q1 b1[i] + q0 b0[i] for i < n, with one reduction a row (Terms =
// 2), or r[i] -= q1 b1[i] (Terms = 1). The modulus and the multipliers are
// copied first: local, they cannot alias the row, so they stay in registers.
template <int N, int Terms>
void submul_rows(u64 *r, std::size_t, const u64 *b1, const u64 *b0, std::size_t, std::size_t n,
                 const u64 *q1_in, const u64 *q0_in, const u64 *p_in, u64 neg_inv) {
    u64 p[N], q1[N], q0[N];
    POLYGCD_UNROLL
    for (int i = 0; i < N; ++i) {
        p[i] = p_in[i];
        q1[i] = q1_in[i];
        q0[i] = Terms == 2 ? q0_in[i] : 0;
    }
    for (std::size_t i = 0; i < n; ++i) {
        u64 c[N];
        mont_product<N, Terms>(c, q1, b1 + i * N, q0, Terms == 2 ? b0 + i * N : nullptr, p,
                               neg_inv);
        sub_mod_twice<N>(r + i * N, c, p);
    }
}

template <int N, int Terms> constexpr MultiwordRow row() {
    if constexpr (N >= min_limbs && N <= max_limbs64)
        return &submul_rows<N, Terms>;
    else
        return nullptr;
}

template <std::size_t... N>
constexpr MultiwordKernel kernel(const char *name, std::index_sequence<N...>) {
    return {name,
            LimbLayout::bits64,
            min_limbs,
            max_limbs64,
            {row<static_cast<int>(N), 1>()...},
            {row<static_cast<int>(N), 2>()...}};
}

} // namespace

const MultiwordKernel scalar_multiword_kernel =
    kernel("scalar", std::make_index_sequence<max_row_limbs + 1>());

} // namespace polygcd
