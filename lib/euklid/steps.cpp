#include "euklid/steps.h"
#include "euklid/divisions.h"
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
    ZZ_pX stopped, result;
    bool failed_output = false;
    const bool ok = for_each_division(
        a, b,
        [&](const ZZ_pX &dividend, const ZZ_pX &quotient, const ZZ_pX &divisor,
            const ZZ_pX &remainder) {
            out << "# ";
            write_poly(out, dividend, format);
            out << " = ";
            write_poly(out, quotient, format, true);
            out << " * ";
            write_poly(out, divisor, format, true);
            write_remainder(out, remainder, format);
            out << "\n";
            if (IsZero(remainder))
                result = divisor;
            // Output that fails (a full disk, a closed pipe) ends the
            // divisions: the caller reports it, and the rest would be lost
            // too.
            failed_output = !out;
            return !failed_output;
        },
        &stopped);
    if (failed_output)
        return true;
    if (!ok) {
        out << "# ";
        write_poly(out, stopped, format);
        out << ": its leading coefficient " << LeadCoeff(stopped) << " has no inverse modulo "
            << ZZ_p::modulus() << "\n";
        return false;
    }
    out << "# euklid's result = " << LeadCoeff(result) << " * the monic GCD\n";
    return true;
}

} // namespace polygcd
