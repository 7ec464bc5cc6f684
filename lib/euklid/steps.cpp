#include "euklid/steps.h"
#include "text/notation.h"
#include "text/polytext.h"

#include <string>

using namespace NTL;

namespace polygcd {

namespace {

// x in the bracketed form, or in ordinary notation; a factor of several
// terms there in parentheses, and a negative one (--centered).
void write_poly(std::ostream &out, const ZZ_pX &x, const TextFormat &format, bool factor = false) {
    if (format.variable == 0) {
        write(out, x, format);
        return;
    }
    long terms = 0;
    for (long i = 0; i <= deg(x); ++i)
        terms += IsZero(x.rep[i]) ? 0 : 1;
    const std::string text = notation_text(x, format.variable, format.centered);
    const bool parentheses = factor && (terms > 1 || text[0] == '-');
    out << (parentheses ? "(" : "") << text << (parentheses ? ")" : "");
}

// " + r", or " - ..." where r's text starts with a minus (--centered).
void write_remainder(std::ostream &out, const ZZ_pX &r, const TextFormat &format) {
    if (format.variable == 0) {
        out << " + ";
        write(out, r, format);
        return;
    }
    const std::string text = notation_text(r, format.variable, format.centered);
    if (text[0] == '-')
        out << " - " << text.substr(1);
    else
        out << " + " << text;
}

} // namespace

bool write_steps(std::ostream &out, ZZ_pX a, ZZ_pX b, const TextFormat &format) {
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
            write_poly(out, b, format);
            out << ": its leading coefficient " << LeadCoeff(b) << " has no inverse modulo "
                << ZZ_p::modulus() << "\n";
            return false;
        }
        DivRem(q, r, a, b);
        out << "# ";
        write_poly(out, a, format);
        out << " = ";
        write_poly(out, q, format, true);
        out << " * ";
        write_poly(out, b, format, true);
        write_remainder(out, r, format);
        out << "\n";
        // Output that fails (a full disk, a closed pipe) ends the divisions:
        // the caller reports it, and the rest would be lost too.
        if (!out)
            return true;
        swap(a, b);
        swap(b, r);
    }
    out << "# euklid's result = " << LeadCoeff(a) << " * the monic GCD\n";
    return true;
}

} // namespace polygcd
