#include "kernels/processor.h"

#if defined(POLYGCD_X86_KERNELS)
#include <cpuid.h>
#endif
#if defined(POLYGCD_ARM64_KERNELS) && defined(__linux__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

namespace polygcd {

#if defined(POLYGCD_X86_KERNELS)

namespace {

// BMI2 and ADX, as cpuid's leaf 7 reports them (bits 8 and 19 of ebx): not
// every compiler's __builtin_cpu_supports knows ADX. They are instructions
// on the general registers, which the system always saves.
bool has_bmi2_and_adx() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0)
        return false;
    return ((b >> 8) & 1U) != 0 && ((b >> 19) & 1U) != 0;
}

} // namespace

// __builtin_cpu_supports also checks that the system saves the vector
// registers, so a feature the kernel of the system disabled counts as absent.
bool runs_avx2() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); }
bool runs_avx512() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
}
bool runs_ifma() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512ifma");
}
bool runs_bmi2_adx() {
    static const bool yes = has_bmi2_and_adx();
    return yes;
}
#else
bool runs_avx2() { return false; }
bool runs_avx512() { return false; }
bool runs_ifma() { return false; }
bool runs_bmi2_adx() { return false; }
#endif

// NEON (Advanced SIMD) is part of the arm64 architecture; Linux still
// reports it, and a system that turned it off says so there.
bool runs_neon() {
#if defined(POLYGCD_ARM64_KERNELS) && defined(__linux__)
    static const bool yes = (getauxval(AT_HWCAP) & HWCAP_ASIMD) != 0;
    return yes;
#elif defined(POLYGCD_ARM64_KERNELS)
    return true;
#else
    return false;
#endif
}

} // namespace polygcd
