// The order in which euklid prefers the multi-word kernels, by the width of
// the modulus, as bench_tune_kernels measured it (bash bench/run.sh --tune;
// its run is in bench/README.md): the first kernel of the first line that
// covers the width, among those the processor runs. By width alone: the
// residues are laid out for a kernel when the modulus is set, before any
// input. Kernels the measuring processor could not run come after.
#pragma once

namespace polygcd {

struct MultiwordKernelOrder {
    long to_bits;           // for moduli of at most so many bits
    const char *kernels[6]; // from the fastest
};

#if defined(POLYGCD_X86_KERNELS)
// AMD EPYC family 26 model 2 (Zen 5), AVX-512 F/DQ/IFMA (bench/HISTORY.md,
// sections 28 and 34): at 64 bits, one limb of 64 bits before AVX2's two of
// 46.
inline constexpr MultiwordKernelOrder multiword_kernel_order[] = {
    {64, {"ifma", "adx", "scalar", "avx2"}},
    {1087, {"ifma", "avx2", "adx", "scalar"}},
};
#else
// The portable kernel is the only one.
inline constexpr MultiwordKernelOrder multiword_kernel_order[] = {
    {1087, {"scalar"}},
};
#endif

} // namespace polygcd
