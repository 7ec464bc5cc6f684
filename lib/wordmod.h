// Arithmetic modulo a word-size modulus p, 2 <= p < 2^63: every residue, and
// the sum of two, fits an unsigned 64-bit word.
#pragma once

#include <cstdint>

namespace polygcd {

__extension__ typedef unsigned __int128 uint128;

// The largest modulus the word-size arithmetic takes, 2^63 - 1.
constexpr std::uint64_t max_word_modulus = (std::uint64_t{1} << 63) - 1;

inline std::uint64_t mul_mod(std::uint64_t a, std::uint64_t b, std::uint64_t p) {
    return static_cast<std::uint64_t>(static_cast<uint128>(a) * b % p);
}

inline std::uint64_t sub_mod(std::uint64_t a, std::uint64_t b, std::uint64_t p) {
    return a >= b ? a - b : a + (p - b);
}

// Shoup's precomputed multiplier for q < p: floor(q * 2^64 / p). With it,
// q * b mod p costs one high and two low products (mul_shoup).
inline std::uint64_t shoup(std::uint64_t q, std::uint64_t p) {
    return static_cast<std::uint64_t>((static_cast<uint128>(q) << 64) / p);
}

// q * b mod p for b < 2^64, given qs = shoup(q, p). The estimate of the
// quotient is at most one short, so t lies in [0, 2p) before the correction;
// 2p < 2^64 because p < 2^63.
inline std::uint64_t mul_shoup(std::uint64_t b, std::uint64_t q, std::uint64_t qs,
                               std::uint64_t p) {
    const auto estimate = static_cast<std::uint64_t>((static_cast<uint128>(qs) * b) >> 64);
    const std::uint64_t t = q * b - estimate * p;
    return t >= p ? t - p : t;
}

// x = a^-1 mod p. Returns false, leaving x alone, when a has no inverse
// (a shares a factor with p, or a is 0).
bool inv_mod(std::uint64_t &x, std::uint64_t a, std::uint64_t p);

// Whether n is prime; exact for every 64-bit n (Miller-Rabin with the first
// twelve primes as bases, which no composite below 3.3 * 10^24 passes).
bool is_prime(std::uint64_t n);

} // namespace polygcd
