// How polygcd writes a polynomial: the library's bracketed form
// (polytext.h), or as people write it with a variable (notation.h).
#pragma once

#include "word/wordpoly.h"

#include <NTL/ZZ_pX.h>

#include <ostream>

namespace polygcd {

struct TextFormat {
    char variable = 0;     // the notation's variable; 0 for the bracketed form
    bool centered = false; // --centered: residues above p/2 as negative ones
};

// x in format, under the library's current modulus (words modulo it).
void write(std::ostream &out, const WordPoly &x, const TextFormat &format);
void write(std::ostream &out, const NTL::ZZ_pX &x, const TextFormat &format);

} // namespace polygcd
