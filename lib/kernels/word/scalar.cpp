// The portable kernel: any 64-bit compiler with unsigned __int128.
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

// floor(2^64 / p) for the fused sum's reduction (Barrett's), kept from the
// last row: a division instruction per row would cost more than the short
// rows at the end of a sequence.
std::uint64_t barrett_multiplier(std::uint64_t p) {
    thread_local std::uint64_t last_p = 0, last_m = 0;
    if (p != last_p) {
        last_m = static_cast<std::uint64_t>((uint128{1} << 64) / p);
        last_p = p;
    }
    return last_m;
}

// What Montgomery's reduction modulo an odd p needs, kept from the last row
// as the Barrett multiplier is: -p^-1 mod 2^64 and 2^64 mod p.
struct Montgomery {
    std::uint64_t p = 0, neg_inv = 0, r_mod_p = 0;
};
const Montgomery &montgomery(std::uint64_t p) {
    thread_local Montgomery last;
    if (p != last.p) {
        // Newton's iteration doubles the correct low bits of p^-1 each time,
        // from the 3 bits p itself has right (p p = 1 mod 8 for odd p).
        std::uint64_t inv = p;
        for (int i = 0; i < 5; ++i)
            inv *= 2 - p * inv;
        last = {p, 0 - inv, static_cast<std::uint64_t>((uint128{1} << 64) % p)};
    }
    return last;
}

// Each pass below takes the residues of a row one at a time, with a step of
// the inverse before every second one, so that the row's products between
// them hide the step's division.
constexpr std::size_t residues_per_step = 2;
// Once the steps are done, four residues a turn of the loop, which measured
// faster than one, two or eight (bench/HISTORY.md, section 21).
constexpr std::size_t residues_per_turn = 4;

void submul2(std::uint64_t *r, const std::uint64_t *b1, const std::uint64_t *b0, std::size_t n,
             std::uint64_t q1, std::uint64_t q1s, std::uint64_t q0, std::uint64_t q0s,
             std::uint64_t p, InverseSteps *inverse) {
    if (p <= max_fused_modulus) {
        // Two plain products and one reduction: the estimate floor(s m / 2^64)
        // is at most one short, so s - estimate p lies in [0, 2p).
        const std::uint64_t m = barrett_multiplier(p), n1 = p - q1, n0 = p - q0;
        groups_with_steps<1, residues_per_step, residues_per_turn>(n, inverse, [&](std::size_t i) {
            const std::uint64_t s = r[i] + n1 * b1[i] + n0 * b0[i];
            const auto estimate = static_cast<std::uint64_t>((static_cast<uint128>(s) * m) >> 64);
            r[i] = reduce_once(s - estimate * p, p);
        });
        return;
    }
    if (p % 2 == 1) {
        // Montgomery's way, with multipliers q 2^64 mod p (from Shoup's, by
        // the row's q): q1' b1 + q0' b0 < 2p^2 and one reduction of it, which
        // is q1 b1 + q0 b0 mod p in [0, 2p). Two full products and one
        // reduction a residue, where Shoup's way takes two reductions.
        const Montgomery &m = montgomery(p);
        const std::uint64_t n1 = mul_shoup(m.r_mod_p, q1, q1s, p),
                            n0 = mul_shoup(m.r_mod_p, q0, q0s, p);
        groups_with_steps<1, residues_per_step, residues_per_turn>(n, inverse, [&](std::size_t i) {
            const uint128 t = static_cast<uint128>(n1) * b1[i] + static_cast<uint128>(n0) * b0[i];
            const std::uint64_t k = static_cast<std::uint64_t>(t) * m.neg_inv;
            // t + k p is 0 in its low word; p < 2^63 keeps the sum below 2^128.
            const auto u = static_cast<std::uint64_t>((t + static_cast<uint128>(k) * p) >> 64);
            r[i] = sub_mod(r[i], reduce_once(u, p), p);
        });
        return;
    }
    groups_with_steps<1, residues_per_step, residues_per_turn>(n, inverse, [&](std::size_t i) {
        const std::uint64_t t = mul_shoup(b1[i], q1, q1s, p) + mul_shoup(b0[i], q0, q0s, p);
        r[i] = sub_mod(r[i], reduce_once(t, p), p);
    });
}

} // namespace

const Kernel scalar_kernel = {"scalar", 63, submul, submul2};

} // namespace polygcd
