// euklid on multi-word residues, for moduli wider than a word: each
// coefficient is a fixed number of limbs, in Montgomery form, and the
// remainders are computed in place in one array of limbs per polynomial.
#pragma once

#include "euklid.h"

#include <NTL/ZZ_pX.h>

namespace polygcd {

// The widest modulus the multi-word loop serves, in bits; past it, and for
// an even modulus (which Montgomery's reduction cannot take), euklid runs
// the library's big-integer loop.
constexpr long max_wide_bits = 1087;

// Whether the multi-word loop serves p: p odd, 2^63 <= p < 2^max_wide_bits.
bool wide_serves(const NTL::ZZ &p);

// The limbs a coefficient takes modulo p in the multi-word loop.
long wide_limbs(const NTL::ZZ &p);

// x = euklid(a, b) under the library's current modulus, which wide_serves.
// Returns false when a divisor's leading coefficient has no inverse modulo
// p; x is then that divisor, the step at which the sequence stopped. step,
// when given, is told the divisor's degree before each division, and the
// first one's. The kernel is wide_kernel_for(current_kernel()) (wide_kernel.h).
bool wide_euklid(NTL::ZZ_pX &x, const NTL::ZZ_pX &a, const NTL::ZZ_pX &b,
                 const EuklidStep &step = {});

} // namespace polygcd
