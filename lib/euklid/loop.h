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
// The extended loop keeps, beside each remainder, its cofactors of the two
// inputs (euklid/cofactors.h).
#pragma once

#include "euklid/cofactors.h"
#include "euklid/step.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace polygcd {

namespace loop {

// Residues that may take divisions ahead of the loop, all at once:
//   void run_ahead(Poly &a, Poly &b, Inverse &, const EuklidStep &, long first_degree)
// takes any number of them, from a, b and the inverse of b's leading
// coefficient as they are at the top of the loop, and leaves them as the
// loop would have; the plain loop asks it before each division.
template <class Residues, class = void> struct runs_ahead : std::false_type {};
template <class Residues>
struct runs_ahead<Residues, std::void_t<decltype(&Residues::run_ahead)>> : std::true_type {};

// What the plain loop keeps beside the remainders: nothing.
template <class Residues> struct NoCofactor {
    static constexpr bool plain = true;
    using Poly = typename Residues::Poly;
    void start(Residues &, long) {}
    typename Residues::Quotient *quotient() { return nullptr; }
    void divided(Residues &, const Poly &) {}
    void finish(Residues &) {}
};

// The rows of cofactors of the two remainders at hand, (s0, t0) of a's and
// (s1, t1) of b's, the quotient between them, and the split of
// LoopCofactors (euklid/cofactors.h) once t1's degree reaches its
// remainder's. The degrees stay below deg b of the first division, so that
// much room serves until the split.
template <class Residues> struct Cofactors {
    static constexpr bool plain = false;
    using Poly = typename Residues::Poly;
    LoopCofactors<Poly> &out;
    Poly s0, t0, s1, t1;
    typename Residues::Quotient q;
    std::size_t room = 0;

    void start(Residues &r, long first_degree) {
        room = static_cast<std::size_t>(first_degree < 0 ? 0 : first_degree) + 1;
        restart(r);
    }
    void restart(Residues &r) {
        s0 = r.one(room);
        t0 = r.zero(room);
        s1 = r.zero(room);
        t1 = r.one(room);
    }
    typename Residues::Quotient *quotient() { return &q; }
    // a = a - q b, so each of a's row less q times b's, unless a is 0 now,
    // which ends the loop and needs no row; then the loop's swap.
    void divided(Residues &r, const Poly &remainder) {
        using std::swap;
        const long degree = Residues::degree(remainder);
        if (degree >= 0) {
            r.subtract_product(s0, q, s1);
            r.subtract_product(t0, q, t1);
        }
        swap(s0, s1);
        swap(t0, t1);
        if (degree >= 0 && !out.split && Residues::degree(t1) >= degree) {
            out.split = true;
            swap(out.s0, s0);
            swap(out.t0, t0);
            swap(out.s1, s1);
            swap(out.t1, t1);
            // The rows from here on stay below the remainders' degree, about
            // half the first: room for that much (they grow where needed).
            room = static_cast<std::size_t>(degree) + 2;
            restart(r);
        }
    }
    void finish(Residues &r) {
        using std::swap;
        for (Poly *x : {&s0, &t0, &out.s0, &out.t0, &out.s1, &out.t1})
            r.finish(*x);
        swap(out.s, s0);
        swap(out.t, t0);
    }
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
        if constexpr (Track::plain && runs_ahead<Residues>::value) {
            residues.run_ahead(a, b, inverse, step, first_degree);
            if (Residues::degree(b) < 0)
                break;
        }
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

// The same for deg a >= deg b, with the cofactors as LoopCofactors
// (euklid/cofactors.h) holds them; none of them is split where b is 0: s is
// then 1 and t 0. Where it returns false, c is unspecified.
template <class Residues>
bool xeuklid_loop(typename Residues::Poly &x, LoopCofactors<typename Residues::Poly> &c,
                  typename Residues::Poly a, typename Residues::Poly b, Residues &residues,
                  const EuklidStep &step) {
    c = {};
    loop::Cofactors<Residues> cofactors{c, {}, {}, {}, {}, {}, 0};
    return loop::run(x, std::move(a), std::move(b), residues, step, cofactors);
}

} // namespace polygcd
