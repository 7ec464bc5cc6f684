// The kernels of euklid on multi-word residues (multiword_rows.h), chosen at
// run time as the word kernels are (kernel.h).
#pragma once

#include "kernels/multiword_rows.h"

#include <vector>

namespace polygcd {

// Every multi-word kernel built into the program, portable first, whether
// or not this processor can run it.
const std::vector<const MultiwordKernel *> &built_multiword_kernels();

// The ones this processor can run, portable first and fastest last.
std::vector<const MultiwordKernel *> runnable_multiword_kernels();

// The kernel of the given name among kernels (in the order of
// runnable_multiword_kernels, portable first), otherwise the fastest of them
// for moduli of the given width in bits, by measurements per width
// (bench/README.md): IFMA, AVX2, ADX and the portable kernel, in that order,
// at every width.
const MultiwordKernel &multiword_kernel_among(const std::vector<const MultiwordKernel *> &kernels,
                                              const char *forced, long bits);

// The kernel of the given name where this processor runs one, otherwise the
// fastest it runs for moduli of the given width in bits; forced is
// POLYGCD_KERNEL, or nullptr for none.
const MultiwordKernel &multiword_kernel_for(const char *forced, long bits);

// The kernel euklid uses for a modulus of the given width, wider than a
// word: multiword_kernel_for the kernel POLYGCD_KERNEL forces.
const MultiwordKernel &multiword_kernel(long bits);

} // namespace polygcd
