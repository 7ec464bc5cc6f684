// The textbook Euclidean loop, written once for every kind of residue:
//
//     while (b != 0) { r = a mod b; a = b; b = r; }  // the result is a
//
// around a Residues type that knows its polynomials and their division:
//   Poly                                   the polynomials
//   Inverse                                what one division leaves of the
//                                          next divisor's inverse, if anything
//   static long degree(const Poly &)
//   void start(Poly &a, Poly &b)           before the first division, deg a >= deg b:
//                                          into the form the divisions work in
//   bool invert_lead(Inverse &, a, b)      the inverse of b's leading
//                                          coefficient, or false where it has none
//   void remainder(Poly &a, const Poly &b, Inverse &)
//                                          a = a mod b, in place
//   void finish(Poly &x)                   out of that form again
// A variant of the loop is written here once, for every width.
#pragma once

#include "euklid/step.h"

#include <utility>

namespace polygcd {

// x = the last nonzero remainder of the sequence of a and b, and true; or
// false where a divisor's leading coefficient has no inverse, and x is then
// that divisor. step, when given, is told each divisor's degree before its
// division, and the first one's.
template <class Residues>
bool euklid_loop(typename Residues::Poly &x, typename Residues::Poly a, typename Residues::Poly b,
                 Residues &residues, const EuklidStep &step) {
    using std::swap; // and the library's own, O(1) for its polynomials
    if (Residues::degree(a) < Residues::degree(b))
        swap(a, b);
    const long first_degree = Residues::degree(b);
    residues.start(a, b);
    typename Residues::Inverse inverse{};
    while (Residues::degree(b) >= 0) {
        if (step)
            step(Residues::degree(b), first_degree);
        if (!residues.invert_lead(inverse, a, b)) {
            residues.finish(b);
            swap(x, b);
            return false;
        }
        residues.remainder(a, b, inverse);
        swap(a, b);
    }
    residues.finish(a);
    swap(x, a);
    return true;
}

} // namespace polygcd
