// What polygcd compares, as computations for a sweep.
#pragma once

#include "sweep/mereni.h"

#include <NTL/ZZ.h>

#include <cstdint>
#include <vector>

namespace polygcd {

// Modulo p (2 <= p < 2^63, the library's current modulus), in this order:
//   ntl_ZZ_pX    NTL's GCD on ZZ_pX, the computation of mereni's table;
//   ntl_polygcd  NTL's GCD as polygcd runs it (library_gcd: on zz_pX for a
//                prime below 2^60, otherwise on ZZ_pX);
//   euklid       euklid as polygcd runs it, on words, with p's kernel
//                (modulus_path).
// The pair is turned into words once per row, outside the timed span.
std::vector<Computation> polygcd_computations(std::uint64_t p);

// The same for any modulus p >= 2, the library's current one: the above when
// p is below 2^63; otherwise ntl_polygcd is NTL's GCD on ZZ_pX again, as
// polygcd's first line, and euklid as its second line runs it: on
// multi-word residues, converted once per row outside the timed span, or on
// the library's big integers.
std::vector<Computation> polygcd_computations(const NTL::ZZ &p);

// The extended Euclid's columns modulo p (the library's current modulus), in
// this order, each checked by its cofactor t:
//   ntl_ZZ_pX_xgcd    with compare only: NTL's XGCD on ZZ_pX;
//   ntl_polygcd_xgcd  NTL's XGCD on the polynomials polygcd's first line
//                     takes (zz_pX for a prime below 2^60, the pair converted
//                     once per row outside the timed span; otherwise ZZ_pX);
//   xeuklid           the extended euklid as polygcd --bezout runs it, both
//                     cofactors: on words from the row's words, above 2^63
//                     from the library's polynomials.
std::vector<Computation> bezout_computations(const NTL::ZZ &p, bool compare);

} // namespace polygcd
