// The portable multi-word kernel: 64-bit limbs, coefficient-major, on any
// 64-bit compiler with unsigned __int128.
#include "kernels/multiword/rows.h"
#include "kernels/multiword/portable.h"

#include <utility>

namespace polygcd {

namespace {

using namespace limbs;

template <int N, int Terms> constexpr MultiwordRow row() {
    if constexpr (N >= min_limbs && N <= max_limbs64)
        return &portable_rows<N, Terms>;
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
