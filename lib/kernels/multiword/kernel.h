// The kernels of euklid on multi-word residues (rows.h), chosen at run time
// as the word kernels are (kernels/word/kernel.h).
#pragma once

#include "kernels/multiword/rows.h"

#include <vector>

namespace polygcd {

// One line of the table of multi-word kernels (kernel.cpp), which lists them
// in the order they are preferred in: the kernel, and whether this processor
// runs it. Adding a kernel is its file and a line.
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
// runnable_multiword_kernels, portable first), otherwise the fastest of them:
// the last.
const MultiwordKernel &multiword_kernel_among(const std::vector<const MultiwordKernel *> &kernels,
                                              const char *forced);

// The kernel of the given name where this processor runs one, otherwise the
// fastest it runs; forced is POLYGCD_KERNEL, or nullptr for none.
const MultiwordKernel &multiword_kernel_for(const char *forced);

// The kernel euklid uses for moduli wider than a word: multiword_kernel_for
// the kernel POLYGCD_KERNEL forces.
const MultiwordKernel &multiword_kernel();

} // namespace polygcd
