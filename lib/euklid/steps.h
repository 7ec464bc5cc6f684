// The remainder sequence of euklid shown, one division a line: what
// polygcd --steps writes after its two lines.
#pragma once

#include "text/format.h"

#include <NTL/ZZ_pX.h>

#include <ostream>

namespace polygcd {

// Writes to out, under the library's current modulus p, each line beginning
// with "# ": "# swapped: deg a < deg b" when the sequence starts with the
// swap; then one identity per division of euklid(a, b), in order, as
// dividend = quotient * divisor + remainder in the bracketed form,
//     # [1 2 1] = [1 1] * [1 1] + []
// and last how euklid's result relates to the library's monic GCD,
//     # euklid's result = 4 * the monic GCD
// or, with a zero input, what happened instead of a division. Where a
// divisor's leading coefficient has no inverse modulo p, the last line says
// so instead,
//     # [2 2]: its leading coefficient 2 has no inverse modulo 6
// and the result is false. The divisions are NTL's, on its polynomials, at
// every width of p: the same identities as euklid's on words or multi-word
// residues, whose remainders are the same polynomials.
// The polynomials are written in format (text/format.h): in ordinary
// notation a quotient or divisor of several terms in parentheses,
//     # x^2 + 2*x + 1 = (x + 1) * (x + 1) + 0
// Once out fails, no more divisions are made; the result is then true.
bool write_steps(std::ostream &out, NTL::ZZ_pX a, NTL::ZZ_pX b, const TextFormat &format = {});

} // namespace polygcd
