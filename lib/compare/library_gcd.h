// The library's GCD on word-size polynomials, the first line of polygcd.
#pragma once

#include "modulus/path.h"
#include "word/wordpoly.h"

#include <NTL/ZZ_pX.h>
#include <NTL/lzz_pX.h>

#include <cstdint>

namespace polygcd {

// NTL's monic GCD of a and b modulo the word p of path: on NTL's word-size
// zz_pX where path.library_on_words(), otherwise on ZZ_pX under the library's
// current modulus, which must be p. With a composite p a leading
// coefficient without inverse raises the library's error, as NTL's GCD on
// ZZ_pX does.
WordPoly library_gcd(const WordPoly &a, const WordPoly &b, const ModulusPath &path);

// The same in two steps: the pair in the library's own form, then its GCD,
// which consumes it. A caller that hands the words on meanwhile (polygcd's
// run on several threads) keeps two copies of the pair alive, not three.
struct LibraryPair {
    bool on_words = false;
    NTL::zz_pX a, b;         // on NTL's word-size polynomials
    NTL::ZZ_pX big_a, big_b; // otherwise
};
LibraryPair library_pair(const WordPoly &a, const WordPoly &b, const ModulusPath &path);
WordPoly library_gcd(LibraryPair pair);

} // namespace polygcd
