#include "kernels/kernel.h"
#include "kernels/multiword_kernel.h"
#include "process/printable.h"

#include <NTL/tools.h>

#include <algorithm>
#if defined(POLYGCD_X86_KERNELS)
#include <cpuid.h>
#endif
#if defined(POLYGCD_ARM64_KERNELS) && defined(__linux__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif
#include <cstdlib>

namespace polygcd {

namespace {

bool runnable(const Kernel &k) {
#if defined(POLYGCD_X86_KERNELS)
    // __builtin_cpu_supports also checks that the system saves the vector
    // registers, so a feature the kernel of the system disabled counts as absent.
    if (&k == &avx2_kernel)
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    if (&k == &avx512_kernel)
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
    if (&k == &ifma_kernel)
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512ifma");
#endif
#if defined(POLYGCD_ARM64_KERNELS)
    // NEON (Advanced SIMD) is part of the arm64 architecture; Linux still
    // reports it, and a system that turned it off says so there.
    if (&k == &neon_kernel) {
#if defined(__linux__)
        return (getauxval(AT_HWCAP) & HWCAP_ASIMD) != 0;
#else
        return true;
#endif
    }
#endif
    return &k == &scalar_kernel;
}

#if defined(POLYGCD_X86_KERNELS)
// BMI2 and ADX, as cpuid's leaf 7 reports them (bits 8 and 19 of ebx): not
// every compiler's __builtin_cpu_supports knows ADX. They are instructions
// on the general registers, which the system always saves.
bool has_bmi2_and_adx() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0)
        return false;
    return ((b >> 8) & 1U) != 0 && ((b >> 19) & 1U) != 0;
}
#endif

// The fastest runnable kernel exact for p < 2^bits.
const Kernel &fastest(int bits) { return fastest_for(bits, runnable_kernels()); }

// POLYGCD_KERNEL, or nullptr when it is unset or empty.
const char *forced_name() {
    const char *forced = std::getenv("POLYGCD_KERNEL");
    return forced != nullptr && *forced != '\0' ? forced : nullptr;
}

const Kernel *choose_kernel() {
    const char *forced = forced_name();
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

int bit_length(std::uint64_t p) {
    int bits = 0;
    for (; p != 0; p >>= 1)
        ++bits;
    return bits;
}

} // namespace

const std::vector<const Kernel *> &built_kernels() {
#if defined(POLYGCD_X86_KERNELS)
    static const std::vector<const Kernel *> kernels = {&scalar_kernel, &avx2_kernel,
                                                        &avx512_kernel, &ifma_kernel};
#elif defined(POLYGCD_ARM64_KERNELS)
    static const std::vector<const Kernel *> kernels = {&scalar_kernel, &neon_kernel};
#else
    static const std::vector<const Kernel *> kernels = {&scalar_kernel};
#endif
    return kernels;
}

std::vector<const Kernel *> runnable_kernels() {
    std::vector<const Kernel *> kernels;
    for (const Kernel *k : built_kernels())
        if (runnable(*k))
            kernels.push_back(k);
    return kernels;
}

const Kernel *find_kernel(const std::string &name) {
    for (const Kernel *k : built_kernels())
        if (name == k->name && runnable(*k))
            return k;
    return nullptr;
}

const Kernel *forced_kernel() {
    static const Kernel *const chosen = choose_kernel();
    return chosen;
}

const Kernel &fastest_for(int bits, const std::vector<const Kernel *> &kernels) {
    std::vector<const Kernel *> order = {&scalar_kernel};
#if defined(POLYGCD_X86_KERNELS)
    if (bits <= 32)
        order = {&avx512_kernel, &ifma_kernel, &avx2_kernel, &scalar_kernel};
    else
        order = {&ifma_kernel, &avx512_kernel, &avx2_kernel, &scalar_kernel};
#elif defined(POLYGCD_ARM64_KERNELS)
    order = {&neon_kernel, &scalar_kernel};
#endif
    for (const Kernel *k : order)
        if (k->max_modulus_bits >= bits &&
            std::find(kernels.begin(), kernels.end(), k) != kernels.end())
            return *k;
    return scalar_kernel;
}

const Kernel &kernel_for_modulus(std::uint64_t p) {
    if (const Kernel *forced = forced_kernel())
        return kernel_for(*forced, p);
    return fastest(bit_length(p));
}

const Kernel &kernel_for(const Kernel &k, std::uint64_t p) {
    const int bits = bit_length(p);
    // p < 2^max_modulus_bits
    return bits <= k.max_modulus_bits ? k : fastest(bits);
}

const std::vector<const MultiwordKernel *> &built_multiword_kernels() {
#if defined(POLYGCD_X86_KERNELS)
    static const std::vector<const MultiwordKernel *> kernels = {
        &scalar_multiword_kernel, &adx_multiword_kernel, &avx2_multiword_kernel,
        &ifma_multiword_kernel};
#else
    static const std::vector<const MultiwordKernel *> kernels = {&scalar_multiword_kernel};
#endif
    return kernels;
}

// Built portable first, fastest last: IFMA's 52-bit columns beat the others
// at every width; AVX2's doubles beat 64-bit limbs from 256 bits up
// (multiword_kernel_for); ADX's two carry chains are as fast as the portable
// one at two limbs and faster at four (above four it runs the portable rows).
std::vector<const MultiwordKernel *> runnable_multiword_kernels() {
    std::vector<const MultiwordKernel *> kernels;
    for (const MultiwordKernel *k : built_multiword_kernels()) {
#if defined(POLYGCD_X86_KERNELS)
        if (k == &ifma_multiword_kernel && !runnable(ifma_kernel))
            continue;
        if (k == &adx_multiword_kernel && !has_bmi2_and_adx())
            continue;
        if (k == &avx2_multiword_kernel && !runnable(avx2_kernel))
            continue;
#endif
        kernels.push_back(k);
    }
    return kernels;
}

const MultiwordKernel &multiword_kernel_among(const std::vector<const MultiwordKernel *> &kernels,
                                              const char *forced, long bits) {
    if (forced != nullptr)
        for (const MultiwordKernel *k : kernels)
            if (std::string(k->name) == forced)
                return *k;
    // The last is the fastest at every width measured (bench/README.md), AVX2
    // too, which lost to 64-bit limbs from 184 to 191 bits before its rows
    // took whole columns.
    static_cast<void>(bits);
    return *kernels.back();
}

const MultiwordKernel &multiword_kernel_for(const char *forced, long bits) {
    return multiword_kernel_among(runnable_multiword_kernels(), forced, bits);
}

const MultiwordKernel &multiword_kernel(long bits) {
    forced_kernel(); // raises the error of a name no kernel has
    // Both asked once: the processor does not change, and a copy of the name
    // stays valid when the environment changes. Asking the processor (cpuid)
    // at every euklid would cost a virtual machine an exit to its host.
    static const std::vector<const MultiwordKernel *> kernels = runnable_multiword_kernels();
    static const std::string forced = forced_name() != nullptr ? forced_name() : "";
    return multiword_kernel_among(kernels, forced.empty() ? nullptr : forced.c_str(), bits);
}

} // namespace polygcd
