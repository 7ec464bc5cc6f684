#include "kernels/word/kernel.h"
#include "kernels/multiword/kernel.h"
#include "kernels/processor.h"
#include "kernels/word/kernel_order.h"
#include "process/printable.h"

#include <NTL/tools.h>

#include <algorithm>
#include <cstdlib>

namespace polygcd {

const std::vector<KernelLine> &kernel_table() {
    // After the measured order's kernels (kernel_order.h), those it does not
    // name, in this order.
    static const std::vector<KernelLine> table = {
#if defined(POLYGCD_X86_KERNELS)
        {&avx512_kernel, runs_avx512},
        {&ifma_kernel, runs_ifma},
        {&avx2_kernel, runs_avx2},
#endif
#if defined(POLYGCD_ARM64_KERNELS)
        {&neon_kernel, runs_neon},
#endif
        {&scalar_kernel, runs_anywhere},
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

// The built kernel of that name, runnable or not.
const Kernel *built_kernel(const char *name) {
    for (const Kernel *k : built_kernels())
        if (std::string(name) == k->name)
            return k;
    return nullptr;
}

// The lines of kernel_order for moduli of this many bits: those of the first
// width that covers it, shortest inputs first.
std::vector<const KernelOrder *> order_for(int bits) {
    std::vector<const KernelOrder *> lines;
    for (const KernelOrder &line : kernel_order)
        if (line.to_bits >= bits && (lines.empty() || line.to_bits == lines[0]->to_bits))
            lines.push_back(&line);
    return lines;
}

// The fastest runnable kernel exact for p < 2^bits on inputs of length:
// for each width, the kernel of each line of its order, found once, as
// euklid asks at every run (and --batch runs many small ones).
const Kernel &fastest(int bits, std::size_t length) {
    struct Choice {
        std::size_t below_length;
        const Kernel *kernel;
    };
    static const std::vector<std::vector<Choice>> by_width = [] {
        std::vector<std::vector<Choice>> all(65);
        const std::vector<const Kernel *> runnable = runnable_kernels();
        for (int b = 1; b <= 64; ++b) {
            std::size_t from = 0;
            for (const KernelOrder *line : order_for(b)) {
                all[b].push_back({line->below_length, &fastest_for(b, from, runnable)});
                from = line->below_length;
            }
        }
        return all;
    }();
    for (const Choice &c : by_width[std::clamp(bits, 1, 64)])
        if (length < c.below_length)
            return *c.kernel;
    return fastest_for(bits, length, runnable_kernels());
}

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
    const Kernel *k = built_kernel(name.c_str());
    return k != nullptr && runs(*k) ? k : nullptr;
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

const Kernel &fastest_for(int bits, std::size_t length,
                          const std::vector<const Kernel *> &kernels) {
    const auto usable = [&](const Kernel *k) {
        return k != nullptr && k->max_modulus_bits >= bits &&
               std::find(kernels.begin(), kernels.end(), k) != kernels.end();
    };
    for (const KernelOrder *line : order_for(bits))
        if (length < line->below_length) {
            for (const char *name : line->kernels) {
                const Kernel *k = name != nullptr ? built_kernel(name) : nullptr;
                if (usable(k))
                    return *k;
            }
            break;
        }
    for (const KernelLine &line : kernel_table())
        if (usable(line.kernel))
            return *line.kernel;
    return scalar_kernel;
}

const Kernel &kernel_for_modulus(std::uint64_t p, std::size_t length) {
    if (const Kernel *forced = forced_kernel())
        return kernel_for(*forced, p, length);
    return fastest(bit_length(p), length);
}

std::string kernel_choice(std::uint64_t p) {
    // From the shortest inputs up, each change of kernel at the length of
    // the line where it happens.
    std::string choice = kernel_for_modulus(p, 0).name, last = choice;
    for (const KernelOrder *line : order_for(bit_length(p))) {
        if (line->below_length == any_length)
            break;
        const std::string next = kernel_for_modulus(p, line->below_length).name;
        if (next != last)
            choice +=
                " below " + std::to_string(line->below_length) + " coefficients, then " + next;
        last = next;
    }
    return choice;
}

WordModulus word_modulus(std::uint64_t p, const Kernel &k) {
    WordModulus m = word_modulus(p);
    if (bit_length(p) <= k.max_modulus_bits)
        m.kernel = &k;
    return m;
}

const Kernel &kernel_for(const Kernel &k, std::uint64_t p, std::size_t length) {
    const int bits = bit_length(p);
    // p < 2^max_modulus_bits
    return bits <= k.max_modulus_bits ? k : fastest(bits, length);
}

} // namespace polygcd
