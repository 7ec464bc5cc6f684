// Prime moduli for the tests.
#pragma once

#include <NTL/ZZ.h>

#include <cstdint>
#include <vector>

namespace polygcd {

inline std::uint64_t largest_prime_below(std::uint64_t bound) {
    std::uint64_t p = bound - 1;
    while (!NTL::ProbPrime(NTL::conv<NTL::ZZ>(static_cast<unsigned long>(p))))
        --p;
    return p;
}

inline std::uint64_t smallest_prime_above(std::uint64_t bound) {
    std::uint64_t p = bound + 1;
    while (!NTL::ProbPrime(NTL::conv<NTL::ZZ>(static_cast<unsigned long>(p))))
        ++p;
    return p;
}

// Primes at every width where a kernel's arithmetic changes.
inline std::vector<std::uint64_t> boundary_primes() {
    const auto two_to = [](int k) { return std::uint64_t{1} << k; };
    return {2, 3, 2147483647, smallest_prime_above(two_to(31)),
            // Either side of 2^31.5, below which the portable kernel reduces
            // its whole fused sum once.
            largest_prime_below(3037000500), smallest_prime_above(3037000499),
            largest_prime_below(two_to(32)), smallest_prime_above(two_to(32)),
            largest_prime_below(two_to(50)), largest_prime_below(two_to(50) - 1000),
            smallest_prime_above(two_to(50)), largest_prime_below(two_to(51)),
            // Either side of 2^52, below which the AVX2 kernel keeps its
            // rows as doubles inside euklid.
            largest_prime_below(two_to(52)), smallest_prime_above(two_to(52)),
            largest_prime_below(two_to(53)), two_to(60) - 93, two_to(61) - 1, two_to(62) - 57,
            smallest_prime_above(two_to(62)), largest_prime_below(two_to(63)),
            largest_prime_below(largest_prime_below(two_to(63)))};
}

// The largest prime at most n, for n >= 3.
inline NTL::ZZ prime_at_or_below(const NTL::ZZ &n) {
    NTL::ZZ p = n;
    if (!NTL::IsOdd(p))
        --p;
    while (!NTL::ProbPrime(p))
        p -= 2;
    return p;
}

} // namespace polygcd
