// The multi-word kernel for x86-64 processors with BMI2 and ADX: 64-bit
// limbs, coefficient-major, as the portable kernel, with each residue's
// Montgomery product by operand scanning in two carry chains at once.
// mulx forms a limb product without touching the flags; adcx adds its low
// half in the chain of the carry flag, adox its high half in that of the
// overflow flag, so a product costs three instructions and no carry waits
// for the other chain. The instructions are in inline assembly, so this file
// is built for baseline x86-64 like the rest, and its rows run only where
// the processor reports both extensions (kernel.cpp). Above four limbs the
// operands and the running sum no longer fit the registers, and the rows
// are the portable kernel's, as at one limb, a single product chain.
#include "kernels/multiword/portable.h"
#include "kernels/multiword/rows.h"

#include <cstddef>
#include <cstdint>

namespace polygcd {

namespace {

using limbs::u64;

// The multipliers, the modulus and -p^-1 mod 2^64 of a row, side by side at
// fixed offsets from one register: q1 at 0, q0 at 8N, p at 16N, neg_inv at
// 24N bytes.
template <int N> struct RowConstants { u64 q1[N], q0[N], p[N], neg_inv; };

// The assembly of one row update of a residue, built from string pieces.
// The running sum t lives in N + 2 registers, named in a window that moves
// up one limb per step; a step is up to three passes t += x * Y (x one limb
// in rdx, Y the N limbs at an offset from %[k]) and ends with t's lowest
// limb 0, which the window then drops and reuses as its top.

// t[a] += low half and t[b] += high half of rdx * Y[j], Y[j] at off(%[k]).
#define POLYGCD_MULADD(off, a, b)                                                                  \
    "mulx " off "(%[k]), %[lo], %[hi]\n\t"                                                         \
    "adcx %[lo], %[" a "]\n\t"                                                                     \
    "adox %[hi], %[" b "]\n\t"
// Both flags cleared, so that both chains start without a carry.
#define POLYGCD_START "xor %k[lo], %k[lo]\n\t"
// The two carries left at the top: the carry flag's into t[a] and then t[b],
// the overflow flag's into t[b]. The bound on t keeps anything from leaving
// t[b]. %[zero] is a register that holds 0.
#define POLYGCD_FINISH(a, b)                                                                       \
    "adcx %[zero], %[" a "]\n\t"                                                                   \
    "adox %[zero], %[" b "]\n\t"                                                                   \
    "adcx %[zero], %[" b "]\n\t"
// rdx = limb at off of the coefficient at %[ptr].
#define POLYGCD_LIMB(ptr, off) "mov " off "(%[" ptr "]), %%rdx\n\t"
// rdx = t[a] * -p^-1 mod 2^64, the multiple of p that clears t[a].
#define POLYGCD_REDUCER(a, ni) "mov %[" a "], %%rdx\n\timul " ni "(%[k]), %%rdx\n\t"

// One pass over 2, 3 or 4 limbs of Y from offset base, window t[w0..].
#define POLYGCD_PASS2(base, w0, w1, w2, w3)                                                        \
    POLYGCD_START POLYGCD_MULADD(base "+0", w0, w1) POLYGCD_MULADD(base "+8", w1, w2)              \
        POLYGCD_FINISH(w2, w3)
#define POLYGCD_PASS3(base, w0, w1, w2, w3, w4)                                                    \
    POLYGCD_START POLYGCD_MULADD(base "+0", w0, w1) POLYGCD_MULADD(base "+8", w1, w2)              \
        POLYGCD_MULADD(base "+16", w2, w3) POLYGCD_FINISH(w3, w4)
#define POLYGCD_PASS4(base, w0, w1, w2, w3, w4, w5)                                                \
    POLYGCD_START POLYGCD_MULADD(base "+0", w0, w1) POLYGCD_MULADD(base "+8", w1, w2)              \
        POLYGCD_MULADD(base "+16", w2, w3) POLYGCD_MULADD(base "+24", w3, w4)                      \
            POLYGCD_FINISH(w4, w5)

// Step i of N = 2, 3, 4: t += b1[i] q1 (+ b0[i] q0 with two terms), then t
// += m p, m = t[w0] * neg_inv; the offsets are those of RowConstants<N>.
#define POLYGCD_STEP2(terms, i, w0, w1, w2, w3)                                                    \
    POLYGCD_LIMB("b1", i)                                                                          \
    POLYGCD_PASS2("0", w0, w1, w2, w3)                                                             \
    POLYGCD_IF_TWO_##terms(POLYGCD_LIMB("b0", i) POLYGCD_PASS2("16", w0, w1, w2, w3))              \
        POLYGCD_REDUCER(w0, "48") POLYGCD_PASS2("32", w0, w1, w2, w3)
#define POLYGCD_STEP3(terms, i, w0, w1, w2, w3, w4)                                                \
    POLYGCD_LIMB("b1", i)                                                                          \
    POLYGCD_PASS3("0", w0, w1, w2, w3, w4)                                                         \
    POLYGCD_IF_TWO_##terms(POLYGCD_LIMB("b0", i) POLYGCD_PASS3("24", w0, w1, w2, w3, w4))          \
        POLYGCD_REDUCER(w0, "72") POLYGCD_PASS3("48", w0, w1, w2, w3, w4)
#define POLYGCD_STEP4(terms, i, w0, w1, w2, w3, w4, w5)                                            \
    POLYGCD_LIMB("b1", i)                                                                          \
    POLYGCD_PASS4("0", w0, w1, w2, w3, w4, w5)                                                     \
    POLYGCD_IF_TWO_##terms(POLYGCD_LIMB("b0", i) POLYGCD_PASS4("32", w0, w1, w2, w3, w4, w5))      \
        POLYGCD_REDUCER(w0, "96") POLYGCD_PASS4("64", w0, w1, w2, w3, w4, w5)
#define POLYGCD_IF_TWO_1(code)
#define POLYGCD_IF_TWO_2(code) code

// The operands every step names: the window's registers, two scratch
// registers, the coefficients' limbs, the row's constants and a zero.
#define POLYGCD_T_OPERANDS2                                                                        \
    [t0] "+&r"(t[0]), [t1] "+&r"(t[1]), [t2] "+&r"(t[2]), [t3] "+&r"(t[3]), [lo] "=&r"(lo),        \
        [hi] "=&r"(hi)
#define POLYGCD_T_OPERANDS3 POLYGCD_T_OPERANDS2, [t4] "+&r"(t[4])
#define POLYGCD_T_OPERANDS4 POLYGCD_T_OPERANDS3, [t5] "+&r"(t[5])
#define POLYGCD_INPUTS [b1] "r"(b1), [b0] "r"(b0), [k] "r"(&k), [zero] "r"(u64{0})

// c = (b1 q1 + b0 q0) / 2^(64N) mod p (Terms = 2), or b1 q1 / 2^(64N), and
// returned the limb above c: the portable kernel's mont_product, reordered,
// with the same bounds (below 2p, or 3p where p takes all 64N bits). The
// running sum stays below 4p, so nothing leaves its N + 2 limbs. Inlined
// always: called from the two rows of each width, GCC would otherwise
// call it, and the rows of 4 limbs measured 5 % slower so.
template <int N, int Terms>
__attribute__((always_inline)) inline u64 mont_product(u64 *c, const u64 *b1, const u64 *b0,
                                                       const RowConstants<N> &k) {
    u64 t[N + 2] = {};
    u64 lo = 0, hi = 0;
    if constexpr (N == 2) {
        if constexpr (Terms == 2)
            __asm__(POLYGCD_STEP2(2, "0", "t0", "t1", "t2", "t3")
                        POLYGCD_STEP2(2, "8", "t1", "t2", "t3", "t0")
                    : POLYGCD_T_OPERANDS2:POLYGCD_INPUTS
                    : "rdx", "cc", "memory");
        else
            __asm__(POLYGCD_STEP2(1, "0", "t0", "t1", "t2", "t3")
                        POLYGCD_STEP2(1, "8", "t1", "t2", "t3", "t0")
                    : POLYGCD_T_OPERANDS2:POLYGCD_INPUTS
                    : "rdx", "cc", "memory");
        c[0] = t[2];
        c[1] = t[3];
        return t[0];
    } else if constexpr (N == 3) {
        if constexpr (Terms == 2)
            __asm__(POLYGCD_STEP3(2, "0", "t0", "t1", "t2", "t3", "t4")
                        POLYGCD_STEP3(2, "8", "t1", "t2", "t3", "t4", "t0")
                            POLYGCD_STEP3(2, "16", "t2", "t3", "t4", "t0", "t1")
                    : POLYGCD_T_OPERANDS3:POLYGCD_INPUTS
                    : "rdx", "cc", "memory");
        else
            __asm__(POLYGCD_STEP3(1, "0", "t0", "t1", "t2", "t3", "t4")
                        POLYGCD_STEP3(1, "8", "t1", "t2", "t3", "t4", "t0")
                            POLYGCD_STEP3(1, "16", "t2", "t3", "t4", "t0", "t1")
                    : POLYGCD_T_OPERANDS3:POLYGCD_INPUTS
                    : "rdx", "cc", "memory");
        c[0] = t[3];
        c[1] = t[4];
        c[2] = t[0];
        return t[1];
    } else {
        static_assert(N == 4, "rows of their own for 2 to 4 limbs");
        if constexpr (Terms == 2)
            __asm__(POLYGCD_STEP4(2, "0", "t0", "t1", "t2", "t3", "t4", "t5")
                        POLYGCD_STEP4(2, "8", "t1", "t2", "t3", "t4", "t5", "t0")
                            POLYGCD_STEP4(2, "16", "t2", "t3", "t4", "t5", "t0", "t1")
                                POLYGCD_STEP4(2, "24", "t3", "t4", "t5", "t0", "t1", "t2")
                    : POLYGCD_T_OPERANDS4:POLYGCD_INPUTS
                    : "rdx", "cc", "memory");
        else
            __asm__(POLYGCD_STEP4(1, "0", "t0", "t1", "t2", "t3", "t4", "t5")
                        POLYGCD_STEP4(1, "8", "t1", "t2", "t3", "t4", "t5", "t0")
                            POLYGCD_STEP4(1, "16", "t2", "t3", "t4", "t5", "t0", "t1")
                                POLYGCD_STEP4(1, "24", "t3", "t4", "t5", "t0", "t1", "t2")
                    : POLYGCD_T_OPERANDS4:POLYGCD_INPUTS
                    : "rdx", "cc", "memory");
        c[0] = t[4];
        c[1] = t[5];
        c[2] = t[0];
        c[3] = t[1];
        return t[2];
    }
}

// r[i] -= q1 b1[i] + q0 b0[i] mod p for i < n (Terms = 2), or q1 b1[i];
// Wide for p of all N limbs' bits. Not inlined, as the portable rows.
template <int N, int Terms, bool Wide>
__attribute__((noinline)) void adx_rows_of(u64 *r, const u64 *b1, const u64 *b0, std::size_t n,
                                           const u64 *q1, const u64 *q0, const u64 *p,
                                           u64 neg_inv) {
    RowConstants<N> k{};
    for (int i = 0; i < N; ++i) {
        k.q1[i] = q1[i];
        k.q0[i] = Terms == 2 ? q0[i] : 0;
        k.p[i] = p[i];
    }
    k.neg_inv = neg_inv;
    for (std::size_t i = 0; i < n; ++i) {
        u64 c[N];
        const u64 top = mont_product<N, Terms>(c, b1 + i * N, Terms == 2 ? b0 + i * N : b1, k);
        limbs::sub_mod_sum<N, Wide>(r + i * N, c, top, k.p);
    }
}

template <int N, int Terms>
void adx_rows(u64 *r, std::size_t, const u64 *b1, const u64 *b0, std::size_t, std::size_t n,
              const u64 *q1, const u64 *q0, const u64 *p, u64 neg_inv) {
    if (limbs::full_width<N>(p))
        adx_rows_of<N, Terms, true>(r, b1, b0, n, q1, q0, p, neg_inv);
    else
        adx_rows_of<N, Terms, false>(r, b1, b0, n, q1, q0, p, neg_inv);
}

constexpr int max_adx_limbs = 4;

// Rows of its own from 2 to max_adx_limbs, the portable kernel's at 1 and
// above.
struct Rows {
    template <int N, int Terms> static constexpr MultiwordRow row() {
        if constexpr (N >= 2 && N <= max_adx_limbs)
            return &adx_rows<N, Terms>;
        else
            return &portable_rows<N, Terms>;
    }
};

} // namespace

const MultiwordKernel adx_multiword_kernel =
    kernel_of<Rows, limbs::min_limbs64, limbs::max_limbs64>("adx", LimbLayout::bits64);

} // namespace polygcd
