#include "euklid.h"

using namespace NTL;

namespace polygcd {

namespace {

// r = a mod b. Successive remainders usually differ in degree by one, where
// the classical division is the fastest; it reuses the scratch tmp instead of
// allocating its own each time. A long quotient, as in an unbalanced first
// step, goes to the library's rem, which switches to fast division.
void remainder(ZZ_pX &r, const ZZ_pX &a, const ZZ_pX &b, ZZVec &tmp) {
    if (deg(a) - deg(b) < NTL_ZZ_pX_DIV_CROSSOVER)
        PlainRem(r, a, b, tmp);
    else
        rem(r, a, b);
}

} // namespace

ZZ_pX euklid(ZZ_pX a, ZZ_pX b) {
    // Polynomials are moved by swapping their coefficient vectors, which costs
    // O(1), so the loop costs only its remainders.
    ZZ_pX r;
    if (deg(a) < deg(b)) {
        swap(r, a);
        swap(a, b);
        swap(b, r);
    }
    ZZVec tmp(deg(a) + 1, ZZ_p::ExtendedModulusSize());
    while (b != 0) {
        remainder(r, a, b, tmp);
        swap(a, b);
        swap(b, r);
    }
    return a;
}

void euklid(ZZ_pX &x, const ZZ_pX &a, const ZZ_pX &b) {
    ZZ_pX r = euklid(a, b);
    swap(x, r);
}

} // namespace polygcd
