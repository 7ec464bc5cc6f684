// How many 256-bit fused multiply-adds and additions this x86-64 processor
// retires a cycle, alone and mixed, and how many cycles a limb product of the
// multi-word AVX2 kernel takes in a loop of nothing else (its four
// operations, four independent sums, factors loaded): the ceiling its rows
// are measured against. Each loop is written in assembly, so that no
// compiler keeps a sum in memory. A cycle is the time of one step of a chain
// of dependent integer additions.
//
// usage: bench_fp_throughput
#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

constexpr long repeats = 20000000;

// The fastest of three runs of a loop, in seconds per repeat.
template <class Loop> double seconds_per_repeat(Loop loop) {
    double best = 1e300;
    for (int round = 0; round < 3; ++round) {
        const auto start = Clock::now();
        loop(repeats);
        const double s = std::chrono::duration<double>(Clock::now() - start).count() / repeats;
        best = s < best ? s : best;
    }
    return best;
}

#define CLOBBERS                                                                                   \
    "cc", "memory", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8",        \
        "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15"
// Zeroes, and 2^98 in the high sums, as the kernel's sums start.
#define START                                                                                      \
    "vxorpd %%ymm4,%%ymm4,%%ymm4\n vmovapd %%ymm4,%%ymm5\n vmovapd %%ymm4,%%ymm6\n"                \
    "vmovapd %%ymm4,%%ymm7\n vmovapd %%ymm4,%%ymm8\n vmovapd %%ymm4,%%ymm9\n"                      \
    "vmovapd %%ymm4,%%ymm10\n vmovapd %%ymm4,%%ymm11\n vmovapd %%ymm4,%%ymm14\n"                   \
    "vmovapd %%ymm4,%%ymm15\n vbroadcastsd %2,%%ymm0\n vmovapd %%ymm0,%%ymm1\n"                    \
    "vmovapd %%ymm0,%%ymm2\n vmovapd %%ymm0,%%ymm3\n"
#define EIGHT(op)                                                                                  \
    op " %%ymm14,%%ymm15,%%ymm0\n" op " %%ymm14,%%ymm15,%%ymm1\n" op                               \
       " %%ymm14,%%ymm15,%%ymm2\n" op " %%ymm14,%%ymm15,%%ymm3\n" op                               \
       " %%ymm14,%%ymm15,%%ymm4\n" op " %%ymm14,%%ymm15,%%ymm5\n" op                               \
       " %%ymm14,%%ymm15,%%ymm6\n" op " %%ymm14,%%ymm15,%%ymm7\n"
#define TWO(a, b) "vfmadd231pd %%ymm14,%%ymm15,%%" a "\n vaddpd %%ymm14,%%" b ",%%" b "\n"
// One limb product into a sum (high H, low L), as the kernel forms it: H +=
// a b rounded to a multiple of 2^46, L += what the rounding left.
#define PRODUCT(offset, H, L)                                                                      \
    "vmovapd " #offset "(%1),%%ymm12\n vmovapd " #offset "+32(%1),%%ymm13\n vmovapd %%" #H         \
    ",%%ymm14\n vfmadd231pd %%ymm13,%%ymm12,%%" #H "\n vsubpd %%ymm14,%%" #H                       \
    ",%%ymm14\n vfmsub132pd %%ymm13,%%ymm14,%%ymm12\n vaddpd %%ymm12,%%" #L ",%%" #L "\n"
#define LOOP(body)                                                                                 \
    [](long n) {                                                                                   \
        __asm__ volatile(START "1:\n" body "dec %0\n jnz 1b\n vzeroupper"                          \
                         : "+r"(n)                                                                 \
                         : "r"(factors), "m"(start_of_sums)                                        \
                         : CLOBBERS);                                                              \
    }

alignas(64) double factors[64];
const double start_of_sums = 0x1p98;

} // namespace

int main() {
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) {
        std::puts("this processor has no AVX2 and FMA");
        return 0;
    }
    for (int i = 0; i < 64; ++i)
        factors[i] = static_cast<double>((i % 7) << 20);
    const double cycle = seconds_per_repeat([](long n) {
                             unsigned long x = 0;
                             __asm__ volatile("1:\n add $1,%1\n add $1,%1\n add $1,%1\n"
                                              "add $1,%1\n dec %0\n jnz 1b"
                                              : "+r"(n), "+r"(x)
                                              :
                                              : "cc");
                         }) /
                         4;
    const double fma = seconds_per_repeat(LOOP(EIGHT("vfmadd231pd") EIGHT("vfmadd231pd"))) / 16;
    const double add = seconds_per_repeat(LOOP(EIGHT("vaddpd") EIGHT("vaddpd"))) / 16;
    const double mixed =
        seconds_per_repeat(LOOP(TWO("ymm0", "ymm8") TWO("ymm1", "ymm9") TWO("ymm2", "ymm10")
                                    TWO("ymm3", "ymm11") TWO("ymm4", "ymm12") TWO("ymm5", "ymm13")
                                        TWO("ymm6", "ymm8") TWO("ymm7", "ymm9"))) /
        16;
    const double product =
        seconds_per_repeat(LOOP(PRODUCT(0, ymm0, ymm4) PRODUCT(64, ymm1, ymm5)
                                    PRODUCT(128, ymm2, ymm6) PRODUCT(192, ymm3, ymm7)
                                        PRODUCT(256, ymm0, ymm4) PRODUCT(320, ymm1, ymm5)
                                            PRODUCT(384, ymm2, ymm6) PRODUCT(448, ymm3, ymm7))) /
        8;
    std::printf("one cycle: %.3f ns\n", cycle * 1e9);
    std::printf("cycles per 256-bit operation, independent ones: multiply-add %.2f, addition %.2f, "
                "the two mixed half and half %.2f\n",
                fma / cycle, add / cycle, mixed / cycle);
    std::printf("cycles per limb product of the multi-word AVX2 kernel, in a loop of nothing "
                "else: %.2f\n",
                product / cycle);
    return 0;
}
