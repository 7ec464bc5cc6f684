// The kernels of euklid on multi-word residues, one per kind of processor,
// chosen at run time as the word kernels are. Each is a whole Euclidean
// loop, for each keeps its residues in a form of its own.
#pragma once

#include "euklid/euklid.h"
#include "kernels/kernel.h"

#include <NTL/ZZ_pX.h>

#include <string>
#include <vector>

namespace polygcd {

struct WideKernel {
    const char *name; // as the word kernel of the same processor features
    // x = euklid(a, b) under the library's current modulus p, which
    // wide_serves(p). Returns false when a divisor's leading coefficient has
    // no inverse modulo p; x is then that divisor.
    bool (*euklid)(NTL::ZZ_pX &x, const NTL::ZZ_pX &a, const NTL::ZZ_pX &b, const EuklidStep &step);
};

// The kernels this processor can run, portable first.
std::vector<const WideKernel *> runnable_wide_kernels();

// The kernel for moduli wider than a word when k is the word kernel in use:
// the one of k's name, when this processor runs it, otherwise the fastest
// it runs (as kernel_for falls back for the word kernels).
const WideKernel &wide_kernel_for(const Kernel &k);

// The kernels, each defined in its own file.
extern const WideKernel scalar_wide_kernel; // 64-bit limbs, portable
#if defined(POLYGCD_X86_KERNELS)
extern const WideKernel ifma_wide_kernel; // 52-bit limbs, AVX-512 IFMA

// The IFMA kernel's loop with a given table of row updates
// (kernels/wide_rows.h): the kernel's own, or, for the tests, the same rows
// compiled against a software model of the instructions.
struct WideRows;
bool euklid_52(NTL::ZZ_pX &x, const NTL::ZZ_pX &a, const NTL::ZZ_pX &b, const EuklidStep &step,
               const WideRows &rows);
#endif

} // namespace polygcd
