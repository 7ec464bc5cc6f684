// The portable multi-word kernel: 64-bit limbs, coefficient-major, on any
// 64-bit compiler with unsigned __int128.
#include "kernels/multiword/portable.h"
#include "kernels/multiword/rows.h"

namespace polygcd {

namespace {

using namespace limbs;

struct Rows {
    template <int N, int Terms> static constexpr MultiwordRow row() {
        return &portable_rows<N, Terms>;
    }
};

} // namespace

const MultiwordKernel scalar_multiword_kernel =
    kernel_of<Rows, min_limbs64, max_limbs64>("scalar", LimbLayout::bits64);

} // namespace polygcd
