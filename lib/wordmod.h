// Arithmetic modulo a word-size modulus p, 2 <= p < 2^63: every residue, and
// the sum of two, fits an unsigned 64-bit word.
#pragma once

#include <cstdint>
#include <limits>

namespace polygcd {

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

// shoup(q, p) without a 128-bit division, given pinv = 1 / p: an estimate in
// extended precision, a few units off at most, then corrected exactly. Where
// long double is no wider than double it falls back to the division.
inline std::uint64_t shoup(std::uint64_t q, std::uint64_t p, long double pinv) {
    if constexpr (std::numeric_limits<long double>::digits < 64) {
        return shoup(q, p);
    } else {
        const long double e = static_cast<long double>(q) * pinv * 0x1p64L;
        std::uint64_t s = e >= 0x1p64L ? ~std::uint64_t{0} : static_cast<std::uint64_t>(e);
        const uint128 target = static_cast<uint128>(q) << 64; // s * p <= target < (s + 1) * p
        uint128 product = static_cast<uint128>(s) * p;
        while (product > target) {
            --s;
            product -= p;
        }
        while (target - product >= p) {
            ++s;
            product += p;
        }
        return s;
    }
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
