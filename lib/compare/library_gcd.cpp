#include "compare/library_gcd.h"
#include "word/wordmod.h"

#include <NTL/lzz_pX.h>

using namespace NTL;

namespace polygcd {

bool uses_word_library(std::uint64_t p) {
    return p < (std::uint64_t{1} << NTL_SP_NBITS) && is_prime(p);
}

LibraryPair library_pair(const WordPoly &a, const WordPoly &b, std::uint64_t p) {
    LibraryPair pair;
    pair.p = p;
    if (uses_word_library(p)) {
        zz_p::init(static_cast<long>(p));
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
    if (uses_word_library(pair.p)) {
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

WordPoly library_gcd(const WordPoly &a, const WordPoly &b, std::uint64_t p) {
    return library_gcd(library_pair(a, b, p));
}

} // namespace polygcd
