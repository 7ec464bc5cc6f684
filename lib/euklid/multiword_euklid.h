// euklid on multi-word residues, for moduli wider than a word: each
// coefficient is a fixed number of limbs, in Montgomery form, and the
// remainders are computed in place in one array of limbs per polynomial.
#pragma once

#include "euklid/euklid.h"

#include <NTL/ZZ_pX.h>

#include <cstdint>

namespace polygcd {

// The widest modulus the multi-word loop serves, in bits; past it, and for
// an even modulus (which Montgomery's reduction cannot take), euklid runs
// the library's big-integer loop.
constexpr long max_wide_bits = 1087;

// Whether the multi-word loop serves p: p odd, 2^63 <= p < 2^max_wide_bits.
bool wide_serves(const NTL::ZZ &p);

// The limbs a coefficient takes modulo p in the multi-word loop.
long wide_limbs(const NTL::ZZ &p);

// For the multi-word kernels, which keep residues in limbs of their own and
// convert to 64-bit words for these:
//
// out = x^-1 mod p, for x < p of n words (n <= max_inverse_words) and p
// odd: GMP's extended Euclid on (x + p, p), whose cofactor of x + p is the
// inverse of x, and which finds a common factor. Returns false, leaving out
// alone, when x has no inverse. Scratch on the stack: no allocation.
constexpr int max_inverse_words = 18;
bool inverse_words(std::uint64_t *out, const std::uint64_t *x, const std::uint64_t *p, int n);

// -p^-1 mod 2^64 for odd p0, by Newton's iteration.
std::uint64_t negated_inverse(std::uint64_t p0);

// x = euklid(a, b) under the library's current modulus, which wide_serves.
// Returns false when a divisor's leading coefficient has no inverse modulo
// p; x is then that divisor, the step at which the sequence stopped. step,
// when given, is told the divisor's degree before each division, and the
// first one's. The kernel is wide_kernel_for(current_kernel()) (wide_kernel.h).
bool wide_euklid(NTL::ZZ_pX &x, const NTL::ZZ_pX &a, const NTL::ZZ_pX &b,
                 const EuklidStep &step = {});

} // namespace polygcd
