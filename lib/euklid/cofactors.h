// What the extended loop leaves of the Bezout cofactors for their last step.
#pragma once

namespace polygcd {

// The cofactors of the extended loop's two inputs, the larger L and the
// smaller S, as the loop leaves them: s L + t S = x, euklid's result.
//
// Each division updates a row of cofactors for the remainder it makes, at a
// cost that grows with their degree while the remainders' shrinks. So once
// the cofactors have grown to the remainders' degree, the loop keeps the two
// rows it has, s0 L + t0 S = r0 and s1 L + t1 S = r1 for the two remainders
// at hand, and starts again from r0 and r1 with split set: from then on
// s r0 + t r1 = x. The last step multiplies the halves together, four
// products of about half the length, in place of a second row through the
// whole loop or a division by an input at the end.
template <class Poly> struct LoopCofactors {
    Poly s, t;
    bool split = false;
    Poly s0, t0, s1, t1;
};

// f(x's polynomial, y's) for each of the six, in the order above: to
// convert or compare two of them.
template <class X, class Y, class F> void for_each_cofactor(X &x, Y &y, const F &f) {
    f(x.s, y.s);
    f(x.t, y.t);
    f(x.s0, y.s0);
    f(x.t0, y.t0);
    f(x.s1, y.s1);
    f(x.t1, y.t1);
}

} // namespace polygcd
