// The textbook Euclidean algorithm on polynomials modulo p.
#pragma once

#include "kernels/kernel.h"
#include "word/wordpoly.h"

#include <NTL/ZZ_pX.h>

#include <cstdint>
#include <functional>

namespace polygcd {

// Told before each division of euklid: the degree of the divisor, and the
// degree of the first one; the sequence ends when it passes 0.
using EuklidStep = std::function<void(long degree, long first_degree)>;

// The last nonzero remainder of the Euclidean remainder sequence of a and b,
// as it comes out: a greatest common divisor up to a nonzero constant, not
// made monic. When one input is zero the result is the other; when both are,
// it is zero. Each division needs the leading coefficient of the divisor to
// be invertible modulo p, which it always is for a prime p; when it is not,
// the library's error "ZZ_p: division by non-invertible element" is raised.
// Under a modulus below 2^63 the work is done on words, by current_kernel();
// under a wider odd one below 2^max_wide_bits, on multi-word residues
// (wide_euklid.h); otherwise by the library's big-integer remainders.
// step, when given, is told of each division (not by the big-integer loop).
NTL::ZZ_pX euklid(NTL::ZZ_pX a, NTL::ZZ_pX b, const EuklidStep &step = {});

// x = euklid(a, b)
void euklid(NTL::ZZ_pX &x, const NTL::ZZ_pX &a, const NTL::ZZ_pX &b);

class Team;

// The same on words modulo p (2 <= p < 2^63), with current_kernel(). With a
// team (team.h), each division's rows are shared out among its threads
// when they are long enough; the result is the same to the bit.
WordPoly euklid(WordPoly a, WordPoly b, std::uint64_t p, const EuklidStep &step = {},
                Team *team = nullptr);

// The same with a given kernel (replaced by kernel_for(k, p) where k is not
// exact for p). Returns false when a divisor's leading coefficient has no
// inverse; x is then that divisor, the step at which the sequence stopped.
bool euklid(WordPoly &x, WordPoly a, WordPoly b, std::uint64_t p, const Kernel &k,
            const EuklidStep &step = {}, Team *team = nullptr);

} // namespace polygcd
