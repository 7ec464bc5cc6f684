// The textbook Euclidean loop, written once for every kind of residue:
//
//     while (b != 0) { r = a mod b; a = b; b = r; }  // the result is a
//
// around a Residues type that knows its polynomials and their division:
//   Poly                                   the polynomials
//   Inverse                                what one division leaves of the
//                                          next divisor's inverse, if anything
//   Quotient                               a division's quotient, as the
//                                          cofactors need it
//   static long degree(const Poly &)
//   void start(Poly &a, Poly &b)           before the first division, deg a >= deg b:
//                                          into the form the divisions work in
//   bool invert_lead(Inverse &, a, b)      the inverse of b's leading
//                                          coefficient, or false where it has none
//   void remainder(Poly &a, const Poly &b, Inverse &, Quotient *q)
//                                          a = a mod b, in place; the quotient
//                                          into q where q is not null and the
//                                          remainder not 0
//   Poly one(std::size_t room)             1, and 0, in that form, with room
//   Poly zero(std::size_t room)            for room coefficients
//   void subtract_product(Poly &u, const Quotient &q, const Poly &v)
//                                          u = u - q v, in place, in that form
//   void finish(Poly &x)                   out of that form again
// The extended loop keeps, beside each remainder, its cofactor of the
// larger input: the u with u a + v b = the remainder.
#pragma once

#include "euklid/step.h"

#include <cstddef>
#include <utility>

namespace polygcd {

namespace loop {

// What the plain loop keeps beside the remainders: nothing.
template <class Residues> struct NoCofactor {
    using Poly = typename Residues::Poly;
    void start(Residues &, long) {}
    typename Residues::Quotient *quotient() { return nullptr; }
    void divided(Residues &, const Poly &) {}
    void finish(Residues &) {}
};

// The cofactors of a of the two remainders at hand, u0 of a's and u1 of
// b's, and the quotient between them. Their degrees stay below deg b of
// the first division, so that much room serves throughout.
template <class Residues> struct Cofactor {
    using Poly = typename Residues::Poly;
    Poly u0, u1;
    typename Residues::Quotient q;

    void start(Residues &r, long first_degree) {
        const std::size_t room = static_cast<std::size_t>(first_degree < 0 ? 0 : first_degree) + 1;
        u0 = r.one(room);
        u1 = r.zero(room);
    }
    typename Residues::Quotient *quotient() { return &q; }
    // a = a - q b, so u0 = u0 - q u1, unless a is 0 now, which ends the
    // loop and needs no cofactor; then the loop's swap.
    void divided(Residues &r, const Poly &remainder) {
        if (Residues::degree(remainder) >= 0)
            r.subtract_product(u0, q, u1);
        using std::swap;
        swap(u0, u1);
    }
    void finish(Residues &r) { r.finish(u0); }
};

template <class Residues, class Track>
bool run(typename Residues::Poly &x, typename Residues::Poly a, typename Residues::Poly b,
         Residues &residues, const EuklidStep &step, Track &track) {
    using std::swap; // and the library's own, O(1) for its polynomials
    const long first_degree = Residues::degree(b);
    residues.start(a, b);
    track.start(residues, first_degree);
    typename Residues::Inverse inverse{};
    while (Residues::degree(b) >= 0) {
        if (step)
            step(Residues::degree(b), first_degree);
        if (!residues.invert_lead(inverse, a, b)) {
            residues.finish(b);
            swap(x, b);
            return false;
        }
        residues.remainder(a, b, inverse, track.quotient());
        track.divided(residues, a);
        swap(a, b);
    }
    residues.finish(a);
    track.finish(residues);
    swap(x, a);
    return true;
}

} // namespace loop

// x = the last nonzero remainder of the sequence of a and b, and true; or
// false where a divisor's leading coefficient has no inverse, and x is then
// that divisor. When deg a < deg b the two are swapped first. step, when
// given, is told each divisor's degree before its division, and the first
// one's.
template <class Residues>
bool euklid_loop(typename Residues::Poly &x, typename Residues::Poly a, typename Residues::Poly b,
                 Residues &residues, const EuklidStep &step) {
    using std::swap;
    if (Residues::degree(a) < Residues::degree(b))
        swap(a, b);
    loop::NoCofactor<Residues> none;
    return loop::run(x, std::move(a), std::move(b), residues, step, none);
}

// The same for deg a >= deg b, with u, of degree below deg b - deg x, such
// that u a + v b = x for some v (none when b is 0: then u is 1). Where it
// returns false, u is unspecified.
template <class Residues>
bool xeuklid_loop(typename Residues::Poly &x, typename Residues::Poly &u, typename Residues::Poly a,
                  typename Residues::Poly b, Residues &residues, const EuklidStep &step) {
    loop::Cofactor<Residues> cofactor;
    const bool ok = loop::run(x, std::move(a), std::move(b), residues, step, cofactor);
    using std::swap;
    swap(u, cofactor.u0);
    return ok;
}

} // namespace polygcd
