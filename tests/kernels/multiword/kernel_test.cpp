// The choice of a multi-word kernel: the table's order, and POLYGCD_KERNEL.
#include "kernels/multiword/kernel.h"
#include "kernels/word/kernel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace polygcd;

namespace {

// The runnable multi-word kernel of the given name, or nullptr.
const MultiwordKernel *runnable_named(const std::string &name) {
    for (const MultiwordKernel *k : runnable_multiword_kernels())
        if (k->name == name)
            return k;
    return nullptr;
}

// The fastest multi-word kernel this processor runs, at every width: IFMA's,
// else AVX2's, else the fastest on 64-bit limbs (ADX's where the processor
// has it).
const MultiwordKernel *fastest_multiword() {
    if (const MultiwordKernel *ifma = runnable_named("ifma"))
        return ifma;
    if (const MultiwordKernel *avx2 = runnable_named("avx2"))
        return avx2;
    if (const MultiwordKernel *adx = runnable_named("adx"))
        return adx;
    return runnable_named("scalar");
}

// The choice from any list of kernels, whatever this processor runs:
// choosing a kernel does not run it. The order is the same at every width.
TEST(MultiwordKernel, TheFastestAmongKernels) {
    EXPECT_EQ(&multiword_kernel_among({&scalar_multiword_kernel}, nullptr),
              &scalar_multiword_kernel);
#if defined(POLYGCD_X86_KERNELS)
    const MultiwordKernel *const scalar = &scalar_multiword_kernel,
                                 *const adx = &adx_multiword_kernel,
                                 *const avx2 = &avx2_multiword_kernel,
                                 *const ifma = &ifma_multiword_kernel;
    EXPECT_EQ(&multiword_kernel_among({scalar, avx2}, nullptr), avx2);
    EXPECT_EQ(&multiword_kernel_among({scalar, adx, avx2}, nullptr), avx2);
    EXPECT_EQ(&multiword_kernel_among({scalar, adx, avx2}, "scalar"), scalar);
    EXPECT_EQ(&multiword_kernel_among({scalar, adx}, nullptr), adx);
    EXPECT_EQ(&multiword_kernel_among({scalar, adx, avx2, ifma}, nullptr), ifma);
    // The table's order, portable first.
    EXPECT_EQ(built_multiword_kernels(),
              (std::vector<const MultiwordKernel *>{scalar, adx, avx2, ifma}));
#endif
}

// The kernel for moduli wider than a word is the one POLYGCD_KERNEL names
// where the processor runs one of that name, else the fastest it runs.
TEST(MultiwordKernel, TheForcedNameOrTheFastest) {
    const std::vector<const MultiwordKernel *> runnable = runnable_multiword_kernels();
    ASSERT_FALSE(runnable.empty());
    EXPECT_STREQ(runnable.front()->name, "scalar");
    EXPECT_EQ(&multiword_kernel_for("scalar"), &scalar_multiword_kernel);
    EXPECT_EQ(&multiword_kernel_for(nullptr), fastest_multiword());
    EXPECT_EQ(&multiword_kernel_for("no such kernel"), fastest_multiword());
    for (const Kernel *k : runnable_kernels()) {
        const MultiwordKernel &w = multiword_kernel_for(k->name);
        if (runnable_named(k->name) != nullptr)
            EXPECT_STREQ(w.name, k->name);
        else
            EXPECT_EQ(&w, fastest_multiword()) << k->name;
    }
}

} // namespace
