// The kernels of euklid on multi-word residues (rows.h), chosen at run time
// as the word kernels are (kernels/word/kernel.h).
#pragma once

#include "kernels/multiword/rows.h"

#include <vector>

namespace polygcd {

// One line of the table of multi-word kernels (kernel.cpp), which lists each
// built kernel once, portable last: the kernel, and whether this processor
// runs it. The order euklid prefers them in, by width, is measured
// (kernel_order.h). Adding a kernel is its file, a line, and a run of the
// tuning.
struct MultiwordKernelLine {
    const MultiwordKernel *kernel;
    bool (*runs)();
};
const std::vector<MultiwordKernelLine> &multiword_kernel_table();

// Every multi-word kernel built into the program, portable first, whether
// or not this processor can run it.
const std::vector<const MultiwordKernel *> &built_multiword_kernels();

// The ones this processor can run, portable first and fastest last.
std::vector<const MultiwordKernel *> runnable_multiword_kernels();

// The kernel of the given name among kernels (in the order of
// runnable_multiword_kernels, portable first), otherwise the fastest of them
// for moduli of bits bits by the measured order (kernel_order.h), or, where
// it names none of them, the last.
const MultiwordKernel &multiword_kernel_among(const std::vector<const MultiwordKernel *> &kernels,
                                              const char *forced, long bits);

// The kernel of the given name where this processor runs one, otherwise the
// fastest it runs for moduli of bits bits; forced is POLYGCD_KERNEL, or
// nullptr for none.
const MultiwordKernel &multiword_kernel_for(const char *forced, long bits);

// The kernel euklid uses for moduli of bits bits, wider than a word:
// multiword_kernel_for the kernel POLYGCD_KERNEL forces.
const MultiwordKernel &multiword_kernel(long bits);

} // namespace polygcd
