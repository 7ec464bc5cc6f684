/*
 * A nonzero variable selects the notation, which handles centering itself; otherwise centered
 * picks between the two bracketed writers.
 */
#include "text/format.h"
#include "text/notation.h"
#include "text/polytext.h"

namespace polygcd {

void write(std::ostream &out, const WordPoly &x, const TextFormat &format) {
    // The notation's writer takes a ZZ_pX, so words are converted first.
    if (format.variable != 0)
        write_notation(out, to_ZZ_pX(x), format.variable, format.centered);
    else if (format.centered)
        write_centered(out, x, NTL::conv<unsigned long>(NTL::ZZ_p::modulus()));
    else
        write(out, x);
}

void write(std::ostream &out, const NTL::ZZ_pX &x, const TextFormat &format) {
    // The two-argument write is another overload, so nothing recurses here.
    if (format.variable != 0)
        write_notation(out, x, format.variable, format.centered);
    else if (format.centered)
        write_centered(out, x);
    else
        write(out, x);
}

} // namespace polygcd
