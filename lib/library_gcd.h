// The library's GCD on word-size polynomials, the first line of polygcd.
#pragma once

#include "wordpoly.h"

#include <cstdint>

namespace polygcd {

// NTL's monic GCD of a and b modulo p (2 <= p < 2^63): on NTL's word-size
// zz_pX when p is prime and below 2^NTL_SP_NBITS, otherwise on ZZ_pX under
// the library's current modulus, which must be p. With a composite p a
// leading coefficient without inverse raises the library's error, as NTL's
// GCD on ZZ_pX does.
WordPoly library_gcd(const WordPoly &a, const WordPoly &b, std::uint64_t p);

// Whether library_gcd takes NTL's word-size path for p.
bool uses_word_library(std::uint64_t p);

} // namespace polygcd
