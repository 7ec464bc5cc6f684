#include "kernels/word/kernel.h"
#include "kernels/multiword/kernel.h"
#include "kernels/processor.h"
#include "process/printable.h"

#include <NTL/tools.h>

#include <algorithm>
#include <cstdlib>

namespace polygcd {

const std::vector<KernelLine> &kernel_table() {
    // The order is measured per width (bench/HISTORY.md, sections 10 and 14):
    // below 2^32 AVX-512's one-product path before IFMA; above, IFMA up to
    // its 50 bits; then AVX-512, then AVX2; on arm64, NEON below 2^50;
    // scalar last.
    static const std::vector<KernelLine> table = {
#if defined(POLYGCD_X86_KERNELS)
        {&avx512_kernel, runs_avx512, 32},
        {&ifma_kernel, runs_ifma, 63},
        {&avx512_kernel, runs_avx512, 63},
        {&avx2_kernel, runs_avx2, 63},
#endif
#if defined(POLYGCD_ARM64_KERNELS)
        {&neon_kernel, runs_neon, 63},
#endif
        {&scalar_kernel, runs_anywhere, 63},
    };
    return table;
}

namespace {

bool runs(const Kernel &k) {
    for (const KernelLine &line : kernel_table())
        if (line.kernel == &k)
            return line.runs();
    return false;
}

// The fastest runnable kernel exact for p < 2^bits.
const Kernel &fastest(int bits) { return fastest_for(bits, runnable_kernels()); }

const Kernel *choose_kernel() {
    const char *forced = forced_kernel_name();
    if (forced == nullptr)
        return nullptr;
    const std::string name = forced;
    if (const Kernel *k = find_kernel(name))
        return k;
    // A kernel of multi-word residues alone leaves words to their fastest.
    for (const MultiwordKernel *k : runnable_multiword_kernels())
        if (name == k->name)
            return nullptr;
    std::vector<std::string> built;
    for (const Kernel *k : built_kernels())
        built.emplace_back(k->name);
    for (const MultiwordKernel *k : built_multiword_kernels())
        if (std::find(built.begin(), built.end(), k->name) == built.end())
            built.emplace_back(k->name);
    if (std::find(built.begin(), built.end(), name) != built.end())
        NTL::LogicError(
            ("POLYGCD_KERNEL: this processor cannot run the " + name + " kernel").c_str());
    std::string names;
    for (const std::string &k : built)
        names += (names.empty() ? "" : ", ") + k;
    NTL::LogicError(
        printable_text("POLYGCD_KERNEL: unknown kernel '" + name + "' (built: " + names + ")")
            .c_str());
    return nullptr; // not reached: the library's error does not return
}

int bit_length(std::uint64_t p) { return p == 0 ? 0 : 64 - __builtin_clzll(p); }

} // namespace

const std::vector<const Kernel *> &built_kernels() {
    // The table's kernels once each, from its last line up.
    static const std::vector<const Kernel *> kernels = [] {
        std::vector<const Kernel *> all;
        const std::vector<KernelLine> &table = kernel_table();
        for (auto line = table.rbegin(); line != table.rend(); ++line)
            if (std::find(all.begin(), all.end(), line->kernel) == all.end())
                all.push_back(line->kernel);
        return all;
    }();
    return kernels;
}

std::vector<const Kernel *> runnable_kernels() {
    std::vector<const Kernel *> kernels;
    for (const Kernel *k : built_kernels())
        if (runs(*k))
            kernels.push_back(k);
    return kernels;
}

const Kernel *find_kernel(const std::string &name) {
    for (const Kernel *k : built_kernels())
        if (name == k->name && runs(*k))
            return k;
    return nullptr;
}

const char *forced_kernel_name() {
    // A copy, which stays valid when the environment changes.
    static const std::string forced = [] {
        const char *name = std::getenv("POLYGCD_KERNEL");
        return std::string(name != nullptr ? name : "");
    }();
    return forced.empty() ? nullptr : forced.c_str();
}

const Kernel *forced_kernel() {
    static const Kernel *const chosen = choose_kernel();
    return chosen;
}

const Kernel &fastest_for(int bits, const std::vector<const Kernel *> &kernels) {
    for (const KernelLine &line : kernel_table())
        if (line.preferred_to_bits >= bits && line.kernel->max_modulus_bits >= bits &&
            std::find(kernels.begin(), kernels.end(), line.kernel) != kernels.end())
            return *line.kernel;
    return scalar_kernel;
}

const Kernel &kernel_for_modulus(std::uint64_t p) {
    if (const Kernel *forced = forced_kernel())
        return kernel_for(*forced, p);
    return fastest(bit_length(p));
}

WordModulus word_modulus(std::uint64_t p, const Kernel &k) {
    WordModulus m = word_modulus(p);
    m.kernel = &kernel_for(k, p);
    return m;
}

const Kernel &kernel_for(const Kernel &k, std::uint64_t p) {
    const int bits = bit_length(p);
    // p < 2^max_modulus_bits
    return bits <= k.max_modulus_bits ? k : fastest(bits);
}

} // namespace polygcd
