// polygcd's comparison run: the library's GCD of a pair, then euklid's,
// each handed to a writer as soon as it is computed; on one thread, or
// with both at once.
#pragma once

#include "euklid/step.h"
#include "modulus/path.h"
#include "word/wordpoly.h"

#include <NTL/ZZ_pX.h>

#include <cstdint>
#include <functional>

namespace polygcd {

template <class Poly> using WriteLine = std::function<void(const Poly &result)>;

// The two results of a and b, modulo the word p of path (the library's
// current modulus): first library_gcd, then euklid; step is euklid's. With more than
// one thread, euklid starts on a thread of its own while the library's GCD
// runs here, with a team of the other threads for its longer rows, which
// this thread joins once the first line is written. Output and errors come
// in the sequential order: when the library's GCD raises an error, nothing
// is written; when euklid meets a leading coefficient without inverse, its
// error non_invertible (euklid/step.h) is raised after the first line, and
// so is an exception of its thread.
// With bezout, euklid's line is followed by the cofactors s and t of the
// extended Euclid (euklid/euklid.h), s a + t b = that line, its errors
// euklid's.
void compare(WordPoly a, WordPoly b, const ModulusPath &path, unsigned threads,
             const WriteLine<WordPoly> &write, const EuklidStep &step = {}, bool bezout = false);

// The same on the library's polynomials, under its current modulus: NTL's
// GCD, then euklid. With more than one thread, euklid's thread takes the
// modulus with it (the library keeps one per thread).
void compare(const NTL::ZZ_pX &a, const NTL::ZZ_pX &b, unsigned threads,
             const WriteLine<NTL::ZZ_pX> &write, const EuklidStep &step = {},
             bool bezout = false);

} // namespace polygcd
