// The order in which euklid prefers the word kernels, by the width of the
// modulus and the length of the longer input, as bench_tune_kernels
// measured it (bash bench/run.sh --tune; its run is in bench/README.md):
// euklid takes the first kernel of the first line that covers both, among
// those the processor runs that are exact for the modulus. Kernels that the
// measuring processor could not run, and so a line does not name, come
// after those it names, in kernel_table()'s order.
#pragma once

#include <cstddef>

namespace polygcd {

struct KernelOrder {
    int to_bits;              // for moduli of at most so many bits
    std::size_t below_length; // and inputs of fewer coefficients than this
    const char *kernels[6];   // from the fastest
};

constexpr std::size_t any_length = ~std::size_t{0};

#if defined(POLYGCD_ARM64_KERNELS)
// Unmeasured: no arm64 processor has run the tuning. NEON wherever it is
// exact (bench/HISTORY.md, section 28).
inline constexpr KernelOrder kernel_order[] = {
    {63, any_length, {"neon", "scalar"}},
};
#else
// AMD EPYC family 26 model 2 (Zen 5), AVX-512 F/DQ/IFMA (bench/HISTORY.md,
// section 32). IFMA is exact below 2^50 only: above, its line goes on to
// AVX-512.
inline constexpr KernelOrder kernel_order[] = {
    {31, any_length, {"avx512", "ifma", "avx2", "scalar"}},
    {63, any_length, {"ifma", "avx512", "avx2", "scalar"}},
};
#endif

} // namespace polygcd
