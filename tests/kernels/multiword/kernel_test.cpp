// The choice of a multi-word kernel: the measured order, and POLYGCD_KERNEL.
#include "kernels/multiword/kernel.h"
#include "kernels/multiword/kernel_order.h"
#include "kernels/word/kernel.h"
#include "multiword/multiword.h"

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

// The measured order: widths rising to the widest multi-word residues, and
// only kernels this build has.
TEST(MultiwordKernel, TheMeasuredOrderCoversEveryWidth) {
    long from_bits = 0;
    for (const MultiwordKernelOrder &line : multiword_kernel_order) {
        EXPECT_GT(line.to_bits, from_bits);
        from_bits = line.to_bits;
        for (const char *name : line.kernels) {
            if (name != nullptr) {
                bool built = false;
                for (const MultiwordKernel *k : built_multiword_kernels())
                    built = built || k->name == std::string(name);
                EXPECT_TRUE(built) << name;
            }
        }
    }
    EXPECT_EQ(from_bits, max_multiword_bits);
}

// The choice from any list of kernels, whatever this processor runs:
// choosing a kernel does not run it. The measured order (Zen 5's) puts the
// 64-bit limbs before AVX2's at 64 bits, where they take one limb.
TEST(MultiwordKernel, TheFastestAmongKernels) {
    EXPECT_EQ(&multiword_kernel_among({&scalar_multiword_kernel}, nullptr, 127),
              &scalar_multiword_kernel);
#if defined(POLYGCD_X86_KERNELS)
    const MultiwordKernel *const scalar = &scalar_multiword_kernel,
                                 *const adx = &adx_multiword_kernel,
                                 *const avx2 = &avx2_multiword_kernel,
                                 *const ifma = &ifma_multiword_kernel;
    EXPECT_EQ(&multiword_kernel_among({scalar, avx2}, nullptr, 127), avx2);
    EXPECT_EQ(&multiword_kernel_among({scalar, adx, avx2}, nullptr, 127), avx2);
    EXPECT_EQ(&multiword_kernel_among({scalar, adx, avx2}, "scalar", 1024), scalar);
    EXPECT_EQ(&multiword_kernel_among({scalar, adx}, nullptr, 127), adx);
    EXPECT_EQ(&multiword_kernel_among({scalar, adx, avx2}, nullptr, 64), adx);
    EXPECT_EQ(&multiword_kernel_among({scalar, avx2}, nullptr, 64), scalar);
    EXPECT_EQ(&multiword_kernel_among({scalar, adx, avx2}, nullptr, 65), avx2);
    for (long bits : {64L, 127L, 1024L, max_multiword_bits})
        EXPECT_EQ(&multiword_kernel_among({scalar, adx, avx2, ifma}, nullptr, bits), ifma);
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
    EXPECT_EQ(&multiword_kernel_for("scalar", 127), &scalar_multiword_kernel);
    EXPECT_EQ(&multiword_kernel_for(nullptr, 127), fastest_multiword());
    EXPECT_EQ(&multiword_kernel_for("no such kernel", 127), fastest_multiword());
    for (const Kernel *k : runnable_kernels()) {
        const MultiwordKernel &w = multiword_kernel_for(k->name, 127);
        if (runnable_named(k->name) != nullptr)
            EXPECT_STREQ(w.name, k->name);
        else
            EXPECT_EQ(&w, fastest_multiword()) << k->name;
    }
}

} // namespace
