#include "kernels/multiword/kernel.h"
#include "kernels/multiword/kernel_order.h"
#include "kernels/processor.h"
#include "kernels/word/kernel.h"

#include <string>

namespace polygcd {

const std::vector<MultiwordKernelLine> &multiword_kernel_table() {
    // After the measured order's kernels (kernel_order.h), those it does not
    // name, from the top: IFMA's 52-bit columns, AVX2's 46-bit doubles, ADX's
    // two carry chains (above four limbs the portable rows), the portable
    // rows.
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

namespace {

const MultiwordKernel *named(const std::vector<const MultiwordKernel *> &kernels,
                             const char *name) {
    for (const MultiwordKernel *k : kernels)
        if (std::string(k->name) == name)
            return k;
    return nullptr;
}

// The line of the measured order for moduli of this many bits.
const MultiwordKernelOrder &order_for(long bits) {
    for (const MultiwordKernelOrder &line : multiword_kernel_order)
        if (bits <= line.to_bits)
            return line;
    return multiword_kernel_order[std::size(multiword_kernel_order) - 1];
}

} // namespace

const MultiwordKernel &multiword_kernel_among(const std::vector<const MultiwordKernel *> &kernels,
                                              const char *forced, long bits) {
    if (forced != nullptr)
        if (const MultiwordKernel *k = named(kernels, forced))
            return *k;
    for (const char *name : order_for(bits).kernels)
        if (name != nullptr)
            if (const MultiwordKernel *k = named(kernels, name))
                return *k;
    return *kernels.back();
}

const MultiwordKernel &multiword_kernel_for(const char *forced, long bits) {
    return multiword_kernel_among(runnable_multiword_kernels(), forced, bits);
}

const MultiwordKernel &multiword_kernel(long bits) {
    forced_kernel(); // raises the error of a name no kernel has
    // Asked once for each line of the order: the processor does not change,
    // and asking it (cpuid) at every euklid would cost a virtual machine an
    // exit to its host.
    static const std::vector<const MultiwordKernel *> chosen = [] {
        std::vector<const MultiwordKernel *> c;
        for (const MultiwordKernelOrder &line : multiword_kernel_order)
            c.push_back(&multiword_kernel_for(forced_kernel_name(), line.to_bits));
        return c;
    }();
    return *chosen[static_cast<std::size_t>(&order_for(bits) - multiword_kernel_order)];
}

} // namespace polygcd
