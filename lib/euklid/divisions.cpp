/*
 * Walks the Euclidean remainder sequence of two polynomials over ZZ_p, handing each division to a
 * callback. The collecting functions build on that loop: one returns the failure as a flag, the
 * other raises it as an error. The modulus must be set beforehand.
 */
#include "euklid/divisions.h"
#include "euklid/step.h"
#include "polygcd/polygcd.h"

#include <utility>

using namespace NTL;

namespace polygcd {

bool for_each_division(ZZ_pX a, ZZ_pX b, const DivisionTold &told, ZZ_pX *stopped) {
    if (IsZero(a) || IsZero(b))
        return true;
    if (deg(a) < deg(b))
        swap(a, b);
    ZZ_pX q, r;
    ZZ inverse;
    while (!IsZero(b)) {
        // Only the status matters here: testing first keeps DivRem from raising the library's own
        // error.
        if (InvModStatus(inverse, rep(LeadCoeff(b)), ZZ_p::modulus()) != 0) {
            if (stopped != nullptr)
                *stopped = b;
            return false;
        }
        DivRem(q, r, a, b);
        // A callback can end the walk early, still with true; false means a missing inverse.
        if (!told(a, q, b, r))
            return true;
        // (a, b) becomes (b, r); r keeps the old dividend, which the next DivRem overwrites.
        swap(a, b);
        swap(b, r);
    }
    return true;
}

bool try_divisions(std::vector<Division> &steps, const ZZ_pX &a, const ZZ_pX &b) {
    std::vector<Division> made;
    const bool ok = for_each_division(a, b,
                                      [&](const ZZ_pX &dividend, const ZZ_pX &quotient,
                                          const ZZ_pX &divisor, const ZZ_pX &remainder) {
                                          made.push_back({dividend, quotient, divisor, remainder});
                                          return true;
                                      });
    // Done on failure too, so steps then holds the divisions before it.
    swap(steps, made);
    return ok;
}

std::vector<Division> divisions(const ZZ_pX &a, const ZZ_pX &b) {
    std::vector<Division> steps;
    if (!try_divisions(steps, a, b))
        ArithmeticError(non_invertible);
    return steps;
}

} // namespace polygcd
