#include "euklid/steps.h"
#include "text/polytext.h"

using namespace NTL;

namespace polygcd {

bool write_steps(std::ostream &out, ZZ_pX a, ZZ_pX b) {
    if (IsZero(a) && IsZero(b)) {
        out << "# both inputs are zero, so there is no division: both results are zero\n";
        return true;
    }
    if (deg(a) < deg(b)) {
        swap(a, b);
        out << "# swapped: deg a < deg b\n";
    }
    if (IsZero(b)) {
        out << "# one input is zero, so there is no division: euklid's result is the other, "
            << LeadCoeff(a) << " * the monic GCD\n";
        return true;
    }
    ZZ_pX q, r;
    ZZ inverse;
    while (!IsZero(b)) {
        if (InvModStatus(inverse, rep(LeadCoeff(b)), ZZ_p::modulus()) != 0) {
            out << "# ";
            write(out, b);
            out << ": its leading coefficient " << LeadCoeff(b) << " has no inverse modulo "
                << ZZ_p::modulus() << "\n";
            return false;
        }
        DivRem(q, r, a, b);
        out << "# ";
        write(out, a);
        out << " = ";
        write(out, q);
        out << " * ";
        write(out, b);
        out << " + ";
        write(out, r);
        out << "\n";
        swap(a, b);
        swap(b, r);
    }
    out << "# euklid's result = " << LeadCoeff(a) << " * the monic GCD\n";
    return true;
}

} // namespace polygcd
