// The choice of a word kernel by the width of the modulus.
#include "kernels/word/kernel.h"
#include "support/primes.h"

#include <NTL/ZZ_pX.h>
#include <gtest/gtest.h>

#include <vector>

using namespace NTL;
using namespace polygcd;

namespace {

// The kernel for a modulus, by its width, among the kernels a processor
// runs: AVX-512's one-product path below 2^32, IFMA up to its 50 bits,
// AVX-512 above, AVX2 where there is no AVX-512; on arm64, NEON below 2^50;
// the scalar kernel where nothing else runs.
TEST(KernelChoice, TheFastestForEachWidth) {
    EXPECT_EQ(&fastest_for(31, {&scalar_kernel}), &scalar_kernel);
    EXPECT_EQ(&fastest_for(63, {&scalar_kernel}), &scalar_kernel);
#if defined(POLYGCD_X86_KERNELS)
    const std::vector<const Kernel *> all = {&scalar_kernel, &avx2_kernel, &avx512_kernel,
                                             &ifma_kernel};
    const std::vector<const Kernel *> no_ifma = {&scalar_kernel, &avx512_kernel};
    const std::pair<int, const Kernel *> with_ifma[] = {
        {2, &avx512_kernel}, {31, &avx512_kernel}, {32, &avx512_kernel}, {33, &ifma_kernel},
        {50, &ifma_kernel},  {51, &avx512_kernel}, {63, &avx512_kernel}};
    for (const auto &[bits, kernel] : with_ifma)
        EXPECT_STREQ(fastest_for(bits, all).name, kernel->name) << bits << " bits";
    for (int bits : {2, 32, 40, 63}) {
        EXPECT_STREQ(fastest_for(bits, no_ifma).name, "avx512") << bits << " bits";
        EXPECT_STREQ(fastest_for(bits, {&scalar_kernel, &avx2_kernel}).name, "avx2") << bits;
    }
#endif
#if defined(POLYGCD_ARM64_KERNELS)
    const std::vector<const Kernel *> arm64 = {&scalar_kernel, &neon_kernel};
    for (int bits : {2, 31, 32, 33, 50})
        EXPECT_STREQ(fastest_for(bits, arm64).name, "neon") << bits << " bits";
    for (int bits : {51, 63})
        EXPECT_STREQ(fastest_for(bits, arm64).name, "scalar") << bits << " bits";
#endif
    // Whatever this processor runs, the kernel for a modulus is exact for it.
    for (std::uint64_t p : boundary_primes())
        EXPECT_GE(kernel_for_modulus(p).max_modulus_bits, 64 - __builtin_clzll(p)) << p;
}

} // namespace
