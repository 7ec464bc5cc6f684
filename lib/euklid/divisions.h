// The divisions of euklid's remainder sequence one after another, as
// --steps shows them and the library returns them (polygcd/polygcd.h).
#pragma once

#include <NTL/ZZ_pX.h>

#include <functional>

namespace polygcd {

// One division: dividend = quotient * divisor + remainder.
using DivisionTold = std::function<bool(const NTL::ZZ_pX &dividend, const NTL::ZZ_pX &quotient,
                                        const NTL::ZZ_pX &divisor, const NTL::ZZ_pX &remainder)>;

// Makes the divisions of euklid(a, b) under the current modulus, the larger
// of a and b (a where the degrees are equal) divided by the other first,
// each next the divisor by the remainder, until a remainder is zero; none
// where an input is zero. Each is told as it is made; a told that returns
// false ends them there. Returns false where a divisor's leading coefficient
// has no inverse modulo p, which is then in *stopped (where given); true
// otherwise. The divisions are NTL's, whose remainders are euklid's.
bool for_each_division(NTL::ZZ_pX a, NTL::ZZ_pX b, const DivisionTold &told,
                       NTL::ZZ_pX *stopped = nullptr);

} // namespace polygcd
