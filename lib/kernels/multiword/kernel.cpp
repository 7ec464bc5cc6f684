#include "kernels/multiword/kernel.h"
#include "kernels/processor.h"
#include "kernels/word/kernel.h"

#include <string>

namespace polygcd {

const std::vector<MultiwordKernelLine> &multiword_kernel_table() {
    // The same order at every width measured (bench/HISTORY.md, sections 11,
    // 17 and 21): IFMA's 52-bit columns, AVX2's 46-bit doubles, then ADX's two
    // carry chains, level with the portable one at two limbs and ahead at
    // four (above four it runs the portable rows).
    static const std::vector<MultiwordKernelLine> table = {
#if defined(POLYGCD_X86_KERNELS)
        {&ifma_multiword_kernel, runs_ifma},
        {&avx2_multiword_kernel, runs_avx2},
        {&adx_multiword_kernel, runs_bmi2_adx},
#endif
        {&scalar_multiword_kernel, runs_anywhere},
    };
    return table;
}

const std::vector<const MultiwordKernel *> &built_multiword_kernels() {
    static const std::vector<const MultiwordKernel *> kernels = [] {
        std::vector<const MultiwordKernel *> all;
        const std::vector<MultiwordKernelLine> &table = multiword_kernel_table();
        for (auto line = table.rbegin(); line != table.rend(); ++line)
            all.push_back(line->kernel);
        return all;
    }();
    return kernels;
}

std::vector<const MultiwordKernel *> runnable_multiword_kernels() {
    std::vector<const MultiwordKernel *> kernels;
    const std::vector<MultiwordKernelLine> &table = multiword_kernel_table();
    for (auto line = table.rbegin(); line != table.rend(); ++line)
        if (line->runs())
            kernels.push_back(line->kernel);
    return kernels;
}

const MultiwordKernel &multiword_kernel_among(const std::vector<const MultiwordKernel *> &kernels,
                                              const char *forced) {
    if (forced != nullptr)
        for (const MultiwordKernel *k : kernels)
            if (std::string(k->name) == forced)
                return *k;
    return *kernels.back();
}

const MultiwordKernel &multiword_kernel_for(const char *forced) {
    return multiword_kernel_among(runnable_multiword_kernels(), forced);
}

const MultiwordKernel &multiword_kernel() {
    forced_kernel(); // raises the error of a name no kernel has
    // Asked once: the processor does not change, and asking it (cpuid) at
    // every euklid would cost a virtual machine an exit to its host.
    static const MultiwordKernel &chosen = multiword_kernel_for(forced_kernel_name());
    return chosen;
}

} // namespace polygcd
