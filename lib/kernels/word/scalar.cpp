// The portable kernel: any 64-bit compiler with unsigned __int128.
#include "kernels/unroll.h"
#include "kernels/word/kernel.h"
#include "word/inverse_steps.h"
#include "word/wordmod.h"

namespace polygcd {

namespace {

void submul(std::uint64_t *r, const std::uint64_t *b, std::size_t n, std::uint64_t q,
            std::uint64_t qs, std::uint64_t p) {
    for (std::size_t i = 0; i < n; ++i)
        r[i] = sub_mod(r[i], mul_shoup(b[i], q, qs, p), p);
}

// Below this p the whole of r + (p - q1) b1 + (p - q0) b0, at most
// 2p^2 - p - 1, fits a word, and one reduction of it serves both products.
constexpr std::uint64_t max_fused_modulus = 3037000499; // floor(2^31.5)
// Up to this p that sum is below 2^63, and its quotient by p comes exact
// from one high product and a shift (Granlund and Montgomery, "Division by
// invariant integers using multiplication", 1994): no correction after it.
constexpr std::uint64_t max_exact_quotient_modulus = std::uint64_t{1} << 31;

// What each fused reduction needs, kept from the last row: computing it
// (a division instruction) for every row would cost more than the short
// rows at the end of a sequence.
//   multiplier: up to max_exact_quotient_modulus, ceil(2^(63 + l) / p) for
//     l = ceil(log2 p), which fits a word, and shift = l - 1; above,
//     floor(2^64 / p) for Barrett's estimate, at most one short.
struct FusedReduction {
    std::uint64_t p = 0, multiplier = 0;
    int shift = 0;
};
const FusedReduction &fused_reduction(std::uint64_t p) {
    thread_local FusedReduction last;
    if (p != last.p) {
        if (p <= max_exact_quotient_modulus) {
            const int l = 64 - __builtin_clzll(p - 1);
            const uint128 two_to = uint128{1} << (63 + l);
            last = {p, static_cast<std::uint64_t>((two_to + p - 1) / p), l - 1};
        } else {
            last = {p, static_cast<std::uint64_t>((uint128{1} << 64) / p), 0};
        }
    }
    return last;
}

// What Montgomery's reduction modulo an odd p needs, kept from the last row
// as the fused reduction's is: p^-1 mod 2^64 and 2^64 mod p.
struct Montgomery {
    std::uint64_t p = 0, inv = 0, r_mod_p = 0;
};
const Montgomery &montgomery(std::uint64_t p) {
    thread_local Montgomery last;
    if (p != last.p) {
        // Newton's iteration doubles the correct low bits of p^-1 each time,
        // from the 3 bits p itself has right (p p = 1 mod 8 for odd p).
        std::uint64_t inv = p;
        for (int i = 0; i < 5; ++i)
            inv *= 2 - p * inv;
        last = {p, inv, static_cast<std::uint64_t>((uint128{1} << 64) % p)};
    }
    return last;
}

// Residues a group: four where each sum is a word, two where it takes two
// (four of those leave GCC short of registers, and it spills them). And
// residues a step of the inverse while steps remain: so many hide a step's
// wait on the one before, and measured fastest at n = 1000.
constexpr std::size_t word_sums_per_group = 4, word_sums_per_step = 8;
constexpr std::size_t double_word_sums_per_group = 2, double_word_sums_per_step = 4;
// Groups a turn of the loop once the steps are done, for the Montgomery
// rows: six measured about 5 % faster than one, four a little behind six,
// and eight slower than one. The word sums gained nothing from more than one.
constexpr std::size_t double_word_groups_per_turn = 6;

// The residues i..i + Group - 1 of a row: the sums of all first, then their
// reductions, so that one residue's products run beside another's
// reduction.
template <std::size_t Group, class Sum, class Reduce>
__attribute__((always_inline)) inline void group_of_rows(std::uint64_t *r, std::size_t i,
                                                         const Sum &sum, const Reduce &reduce) {
    decltype(sum(i)) s[Group];
    POLYGCD_UNROLL
    for (std::size_t j = 0; j < Group; ++j)
        s[j] = sum(i + j);
    POLYGCD_UNROLL
    for (std::size_t j = 0; j < Group; ++j)
        r[i + j] = reduce(s[j], r[i + j]);
}

// The residues from..n - 1 of a row, Turn groups of Group a turn of the
// loop, then a group at a time and the last singly, in a function of its
// own for each kind of row: with the inverse's steps beside it GCC spills
// its addresses and counter for want of registers. The sum and reduction
// come by value, so that no store to the row can be taken to change what
// they hold.
template <std::size_t Group, std::size_t Turn, class Sum, class Reduce>
__attribute__((noinline)) void rows_from(std::uint64_t *r, std::size_t from, std::size_t n,
                                         const Sum sum, const Reduce reduce) {
    std::size_t i = from;
    for (; i + Group * Turn <= n; i += Group * Turn)
        POLYGCD_UNROLL
    for (std::size_t j = 0; j < Turn; ++j)
        group_of_rows<Group>(r, i + j * Group, sum, reduce);
    for (; i + Group <= n; i += Group)
        group_of_rows<Group>(r, i, sum, reduce);
    for (; i < n; ++i)
        r[i] = reduce(sum(i), r[i]);
}

// A row, with a step of the inverse before every Spacing of its first
// residues while steps remain: their work hides the step's wait.
template <std::size_t Group, std::size_t Spacing, std::size_t Turn = 1, class Sum, class Reduce>
void fused_rows(std::uint64_t *r, std::size_t n, InverseSteps *inverse, const Sum &sum,
                const Reduce &reduce) {
    const std::size_t i = groups_while_steps<Group, Spacing>(
        n, inverse, [&](std::size_t j) { group_of_rows<Group>(r, j, sum, reduce); });
    rows_from<Group, Turn>(r, i, n, sum, reduce);
}

// reduce_once and sub_mod (word/wordmod.h) in forms that GCC compiles to a
// subtraction and a conditional move on its flags, where theirs cost up to
// three more instructions: the Montgomery rows 20% faster with these. Other
// forms of the same (the carry of an addition, a mask of the borrow) came
// out as branches, mispredicted half the time, or slower.
inline std::uint64_t reduce_once_by_borrow(std::uint64_t t, std::uint64_t p) {
    std::uint64_t u = 0;
    return __builtin_sub_overflow(t, p, &u) ? t : u;
}
inline std::uint64_t sub_mod_by_borrow(std::uint64_t a, std::uint64_t b, std::uint64_t p) {
    const std::uint64_t d = a - b;
    return a < b ? d + p : d;
}

void submul2(std::uint64_t *r, const std::uint64_t *b1, const std::uint64_t *b0, std::size_t n,
             std::uint64_t q1, std::uint64_t q1s, std::uint64_t q0, std::uint64_t q0s,
             std::uint64_t p, InverseSteps *inverse) {
    if (p <= max_fused_modulus) {
        const FusedReduction f = fused_reduction(p);
        const std::uint64_t n1 = p - q1, n0 = p - q0;
        const auto sum = [=](std::size_t i) { return r[i] + n1 * b1[i] + n0 * b0[i]; };
        if (p <= max_exact_quotient_modulus) {
            fused_rows<word_sums_per_group, word_sums_per_step>(
                r, n, inverse, sum, [=](std::uint64_t s, std::uint64_t) {
                    const auto high =
                        static_cast<std::uint64_t>((static_cast<uint128>(s) * f.multiplier) >> 64);
                    return s - (high >> f.shift) * p;
                });
            return;
        }
        // Barrett's estimate floor(s m / 2^64) is at most one short, so
        // s - estimate p lies in [0, 2p).
        fused_rows<word_sums_per_group, word_sums_per_step>(
            r, n, inverse, sum, [=](std::uint64_t s, std::uint64_t) {
                const auto estimate =
                    static_cast<std::uint64_t>((static_cast<uint128>(s) * f.multiplier) >> 64);
                return reduce_once(s - estimate * p, p);
            });
        return;
    }
    if (p % 2 == 1) {
        // Montgomery's way, with multipliers q 2^64 mod p (from Shoup's, by
        // the row's q): t = q1' b1 + q0' b0 < 2p^2, and with k = t p^-1 mod
        // 2^64 the low words of t and k p agree, so (t - k p) / 2^64, which
        // is q1 b1 + q0 b0 mod p, is their high words' difference. Two full
        // products and one reduction a residue, where Shoup's way takes two
        // reductions. Both high words are below p, and r + high(k p) below
        // 2p.
        const Montgomery m = montgomery(p);
        const std::uint64_t n1 = mul_shoup(m.r_mod_p, q1, q1s, p),
                            n0 = mul_shoup(m.r_mod_p, q0, q0s, p);
        fused_rows<double_word_sums_per_group, double_word_sums_per_step,
                   double_word_groups_per_turn>(
            r, n, inverse,
            [=](std::size_t i) {
                return static_cast<uint128>(n1) * b1[i] + static_cast<uint128>(n0) * b0[i];
            },
            [=](uint128 t, std::uint64_t ri) {
                const std::uint64_t k = static_cast<std::uint64_t>(t) * m.inv;
                const auto kp_high =
                    static_cast<std::uint64_t>((static_cast<uint128>(k) * p) >> 64);
                return sub_mod_by_borrow(reduce_once_by_borrow(ri + kp_high, p),
                                         static_cast<std::uint64_t>(t >> 64), p);
            });
        return;
    }
    fused_rows<double_word_sums_per_group, double_word_sums_per_step>(
        r, n, inverse,
        [=](std::size_t i) { return mul_shoup(b1[i], q1, q1s, p) + mul_shoup(b0[i], q0, q0s, p); },
        [=](std::uint64_t t, std::uint64_t ri) { return sub_mod(ri, reduce_once(t, p), p); });
}

} // namespace

const Kernel scalar_kernel = {"scalar", 63, submul, submul2};

} // namespace polygcd
