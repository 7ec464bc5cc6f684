// The textbook Euclidean algorithm on polynomials over ZZ_p.
#pragma once

#include <NTL/ZZ_pX.h>

namespace polygcd {

// The last nonzero remainder of the Euclidean remainder sequence of a and b,
// as it comes out: a greatest common divisor up to a nonzero constant, not
// made monic. When one input is zero the result is the other; when both are,
// it is zero. Each division needs the leading coefficient of the divisor to
// be invertible modulo p, which it always is for a prime p.
NTL::ZZ_pX euklid(NTL::ZZ_pX a, NTL::ZZ_pX b);

// x = euklid(a, b)
void euklid(NTL::ZZ_pX &x, const NTL::ZZ_pX &a, const NTL::ZZ_pX &b);

} // namespace polygcd
