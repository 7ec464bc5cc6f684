#include "euklid.h"

using namespace NTL;

ZZ_pX euklid(ZZ_pX a, ZZ_pX b) {
    // Polynomials are moved by swapping their coefficient vectors, which costs
    // O(1), so the loop costs only its remainders.
    ZZ_pX r;
    if (deg(a) < deg(b)) {
        swap(r, a);
        swap(a, b);
        swap(b, r);
    }
    while (b != 0) {
        rem(r, a, b);
        swap(a, b);
        swap(b, r);
    }
    return a;
}

void euklid(ZZ_pX &x, const ZZ_pX &a, const ZZ_pX &b) {
    ZZ_pX r = euklid(a, b);
    swap(x, r);
}
