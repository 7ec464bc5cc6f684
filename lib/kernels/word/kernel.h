// The inner loops of euklid on word-size residues, one kernel per kind of
// processor, chosen at run time: the build stays baseline x86-64, and each
// vector kernel lives in a file of its own compiled for its instruction set.
#pragma once

#include "word/row_form.h"
#include "word/wordmod.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace polygcd {

// The two row updates of classical division modulo p, for residues in 0..p-1.
// qs is shoup(q, p) (wordmod.h).
//   submul:  r[i] = r[i] - q * b[i]                     for i < n
//   submul2: r[i] = r[i] - q1 * b1[i] - q0 * b0[i]      for i < n
// submul2 takes two quotient coefficients in one pass over r. Given inverse
// (inverse_steps.h), it also takes steps of that inverse as it goes (every
// vector or every second; every few residues in the scalar kernel), so that
// their waits hide behind the row's work; a short row leaves steps to take.
struct InverseSteps;

using Submul = void (*)(std::uint64_t *r, const std::uint64_t *b, std::size_t n, std::uint64_t q,
                        std::uint64_t qs, std::uint64_t p);
using Submul2 = void (*)(std::uint64_t *r, const std::uint64_t *b1, const std::uint64_t *b0,
                         std::size_t n, std::uint64_t q1, std::uint64_t q1s, std::uint64_t q0,
                         std::uint64_t q0s, std::uint64_t p, InverseSteps *inverse);

// Below this p the vector kernels' two-term rows of Shoup products take one
// product by p a residue, not two: each of q b - e p lies in [0, 2p), so
// q1 b1 + q0 b0 - (e1 + e0) p lies in [0, 4p) and fits a word.
inline constexpr std::uint64_t one_product_by_p_below = std::uint64_t{1} << 62;

// The same two updates on rows held in another form (word/row_form.h), for
// the moduli from_p <= p < below_p; the multipliers stay residues in words.
struct RowsInForm {
    RowForm form;
    std::uint64_t from_p, below_p;
    Submul submul;
    Submul2 submul2;
};

struct Kernel {
    const char *name;
    int max_modulus_bits; // the kernel is exact for p < 2^max_modulus_bits
    Submul submul;
    Submul2 submul2;
    // Where its rows run faster in a form of their own, which euklid then
    // keeps them in throughout; nullptr where words are its only form.
    const RowsInForm *in_form = nullptr;
};

// The form k keeps euklid's rows in for modulus p.
inline RowForm row_form(const Kernel &k, std::uint64_t p) {
    const RowsInForm *f = k.in_form;
    return f != nullptr && f->from_p <= p && p < f->below_p ? f->form : RowForm::words;
}

// One line of the table of word kernels (kernel.cpp), which lists each
// built kernel once, the portable one last: the kernel and whether this
// processor runs it. The order euklid prefers them in, by width and length,
// is measured (kernel_order.h). Adding a kernel is its file, a line here,
// and a run of the tuning.
struct KernelLine {
    const Kernel *kernel;
    bool (*runs)();
};
const std::vector<KernelLine> &kernel_table();

// Every kernel built into the program, portable first, whether or not this
// processor can run it.
const std::vector<const Kernel *> &built_kernels();

// The kernels this processor can run, portable first.
std::vector<const Kernel *> runnable_kernels();

// The kernel named name ("scalar", "avx2", "avx512", "ifma", "neon"), or nullptr when there
// is none of that name or this processor cannot run it.
const Kernel *find_kernel(const std::string &name);

// The kernel POLYGCD_KERNEL forces, or nullptr when it is unset or empty or
// names a kernel of multi-word residues alone (kernels/multiword/kernel.h).
// Read once; a name that no runnable kernel has raises the library's error
// (the programs' handler ends the run with it: process/failure.h), so the
// programs call it before their work starts.
const Kernel *forced_kernel();

// POLYGCD_KERNEL as it was when first asked, or nullptr when unset or empty.
const char *forced_kernel_name();

// The kernel to use for modulus p on inputs of length coefficients: k
// itself when it is exact for p, otherwise the fastest runnable one that is.
const Kernel &kernel_for(const Kernel &k, std::uint64_t p, std::size_t length);

// The kernel euklid uses for modulus p on inputs of length coefficients
// (the longer one's): the forced one, as kernel_for(it, p, length);
// unforced, the fastest this processor runs for p's width and that length.
const Kernel &kernel_for_modulus(std::uint64_t p, std::size_t length);

// What kernel_for_modulus(p, length) is by length: one name, or as
// "ifma below 4000 coefficients, then avx512".
std::string kernel_choice(std::uint64_t p);

// p (p >= 2) with k to run euklid's rows where k is exact for p; otherwise
// with none, which leaves euklid to kernel_for_modulus(p, length).
WordModulus word_modulus(std::uint64_t p, const Kernel &k);

// Among kernels, the fastest exact one for moduli of this many bits and
// inputs of this many coefficients, by the measured order (kernel_order.h);
// scalar when none is.
const Kernel &fastest_for(int bits, std::size_t length, const std::vector<const Kernel *> &kernels);

// The kernels, each defined in its own file.
extern const Kernel scalar_kernel;
#if defined(POLYGCD_X86_KERNELS)
extern const Kernel avx2_kernel;
extern const Kernel avx512_kernel;
extern const Kernel ifma_kernel;
#endif
#if defined(POLYGCD_ARM64_KERNELS)
extern const Kernel neon_kernel;
#endif

} // namespace polygcd
