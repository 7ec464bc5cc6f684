// Polynomials modulo a word-size p (2 <= p < 2^63), with each coefficient in
// one machine word.
#pragma once

#include <NTL/ZZ_pX.h>
#include <NTL/lzz_pX.h>

#include <cstdint>
#include <vector>

namespace polygcd {

// Coefficients in 0..p-1, degree 0 first, normalised: no zero leading
// coefficient, and the zero polynomial is empty.
using WordPoly = std::vector<std::uint64_t>;

// Drops zero coefficients at the high end.
void normalize(WordPoly &x);

// The degree; -1 for the zero polynomial.
inline long deg(const WordPoly &x) { return static_cast<long>(x.size()) - 1; }

// Conversions to and from the library's polynomials under its current
// modulus, which must be the p of the words (below 2^63).
void conv(NTL::ZZ_pX &x, const WordPoly &a);
void conv(WordPoly &x, const NTL::ZZ_pX &a);
NTL::ZZ_pX to_ZZ_pX(const WordPoly &a);
WordPoly to_WordPoly(const NTL::ZZ_pX &a);
// The same for the library's word-size polynomials, under its current zz_p
// modulus.
void conv(NTL::zz_pX &x, const WordPoly &a);
void conv(WordPoly &x, const NTL::zz_pX &a);
WordPoly to_WordPoly(const NTL::zz_pX &a);

} // namespace polygcd
