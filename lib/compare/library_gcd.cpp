#include "compare/library_gcd.h"

#include <NTL/lzz_pX.h>

using namespace NTL;

namespace polygcd {

LibraryPair library_pair(const WordPoly &a, const WordPoly &b, const ModulusPath &path) {
    LibraryPair pair;
    pair.on_words = path.library_on_words();
    if (pair.on_words) {
        // Setting the word modulus costs more than a small GCD: not again
        // for the same one, as in a run of many problems.
        const long p = static_cast<long>(path.word.p);
        if (zz_pInfo == nullptr || zz_p::modulus() != p)
            zz_p::init(p);
        conv(pair.a, a);
        conv(pair.b, b);
    } else {
        pair.big_a = to_ZZ_pX(a);
        pair.big_b = to_ZZ_pX(b);
    }
    return pair;
}

WordPoly library_gcd(LibraryPair pair) {
    // The library's copies of the inputs go before the result is converted,
    // so at most three polynomials of the library's are alive at once.
    if (pair.on_words) {
        zz_pX x;
        GCD(x, pair.a, pair.b);
        pair = LibraryPair{};
        return to_WordPoly(x);
    }
    ZZ_pX x;
    GCD(x, pair.big_a, pair.big_b);
    pair = LibraryPair{};
    return to_WordPoly(x);
}

WordPoly library_gcd(const WordPoly &a, const WordPoly &b, const ModulusPath &path) {
    return library_gcd(library_pair(a, b, path));
}

} // namespace polygcd
