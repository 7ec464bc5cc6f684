// Arithmetic modulo a word-size modulus p, 2 <= p < 2^63: every residue, and
// the sum of two, fits an unsigned 64-bit word.
#pragma once

#include <cstdint>

namespace polygcd {

struct Kernel;

__extension__ typedef unsigned __int128 uint128;

inline std::uint64_t mul_mod(std::uint64_t a, std::uint64_t b, std::uint64_t p) {
    return static_cast<std::uint64_t>(static_cast<uint128>(a) * b % p);
}

// The corrections below are branch-free: on random residues a branch would
// be mispredicted half the time. t - p wraps above t exactly when t < p.
inline std::uint64_t reduce_once(std::uint64_t t, std::uint64_t p) {
    const std::uint64_t u = t - p;
    return u < t ? u : t;
}

inline std::uint64_t sub_mod(std::uint64_t a, std::uint64_t b, std::uint64_t p) {
    const std::uint64_t d = a - b;
    const std::uint64_t e = d + p;
    return e < d ? e : d;
}

// Shoup's precomputed multiplier for q < p: floor(q * 2^64 / p). With it,
// q * b mod p costs one high and two low products (mul_shoup).
inline std::uint64_t shoup(std::uint64_t q, std::uint64_t p) {
    return static_cast<std::uint64_t>((static_cast<uint128>(q) << 64) / p);
}

// A word modulus p and what dividing a two-word number by it needs, computed
// once: p shifted up to its top bit, and the reciprocal of that (Moeller and
// Granlund, "Improved division by invariant integers", 2011). A division then costs two
// products and two corrections, and no division instruction, which is
// slow on many processors. For euklid it also carries the kernel that runs
// its rows (kernels/word/kernel.h), as a multi-word modulus does.
struct WordModulus {
    std::uint64_t p;
    int shift;         // p << shift has its top bit set
    std::uint64_t d;   // p << shift
    std::uint64_t inv; // floor((2^128 - 1) / d) - 2^64
    // Exact for p, as word_modulus(p, k) sets it; none: kernel_for_modulus(p,
    // length) at each euklid, by the length of its input.
    const Kernel *kernel = nullptr;
};

// For p >= 1.
inline WordModulus word_modulus(std::uint64_t p) {
    const int shift = __builtin_clzll(p);
    const std::uint64_t d = p << shift;
    return {p, shift, d, static_cast<std::uint64_t>(~uint128{0} / d)};
}

// floor((hi * 2^64 + lo) / d) for hi < d, with the remainder in rem.
inline std::uint64_t divide(std::uint64_t &rem, std::uint64_t hi, std::uint64_t lo,
                            const WordModulus &r) {
    const uint128 t =
        static_cast<uint128>(r.inv) * hi + ((static_cast<uint128>(hi + 1) << 64) | lo);
    auto q = static_cast<std::uint64_t>(t >> 64);
    const auto q_low = static_cast<std::uint64_t>(t);
    std::uint64_t remainder = lo - q * r.d;
    // One too many often, and unpredictably: corrected without a branch. One
    // too few is rare.
    const std::uint64_t over = -static_cast<std::uint64_t>(remainder > q_low);
    q += over;
    remainder += over & r.d;
    if (__builtin_expect(remainder >= r.d, 0)) {
        ++q;
        remainder -= r.d;
    }
    rem = remainder;
    return q;
}

// shoup(q, p) for q < p without a division instruction.
inline std::uint64_t shoup(std::uint64_t q, const WordModulus &r) {
    std::uint64_t rem = 0;
    return divide(rem, q << r.shift, 0, r);
}

// q * b mod p for b < 2^64, given qs = shoup(q, p). The estimate of the
// quotient is at most one short, so t lies in [0, 2p) before the correction;
// 2p < 2^64 because p < 2^63.
inline std::uint64_t mul_shoup(std::uint64_t b, std::uint64_t q, std::uint64_t qs,
                               std::uint64_t p) {
    const auto estimate = static_cast<std::uint64_t>((static_cast<uint128>(qs) * b) >> 64);
    return reduce_once(q * b - estimate * p, p);
}

// x = a^-1 mod p. Returns false, leaving x alone, when a has no inverse
// (a shares a factor with p, or a is 0).
bool inv_mod(std::uint64_t &x, std::uint64_t a, std::uint64_t p);

// Whether n is prime; exact for every 64-bit n (Miller-Rabin with the first
// twelve primes as bases, which no composite below 3.3 * 10^24 passes).
bool is_prime(std::uint64_t n);

} // namespace polygcd
