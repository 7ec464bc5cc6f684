#include "compare/library_gcd.h"
#include "word/wordmod.h"

#include <NTL/lzz_pX.h>

using namespace NTL;

namespace polygcd {

namespace {

zz_pX to_zz_pX(const WordPoly &a) {
    zz_pX x;
    x.rep.SetLength(static_cast<long>(a.size()));
    // LoopHole, a back door into a zz_p that NTL declares but its manual does
    // not document, stores the residue as it is: the words are reduced already.
    for (long i = 0; i < x.rep.length(); ++i)
        x.rep[i].LoopHole() = static_cast<long>(a[static_cast<std::size_t>(i)]);
    x.normalize();
    return x;
}

WordPoly to_WordPoly(const zz_pX &a) {
    WordPoly x(static_cast<std::size_t>(a.rep.length()));
    for (long i = 0; i < a.rep.length(); ++i)
        x[static_cast<std::size_t>(i)] = static_cast<std::uint64_t>(rep(a.rep[i]));
    return x;
}

} // namespace

bool uses_word_library(std::uint64_t p) {
    return p < (std::uint64_t{1} << NTL_SP_NBITS) && is_prime(p);
}

LibraryPair library_pair(const WordPoly &a, const WordPoly &b, std::uint64_t p) {
    LibraryPair pair;
    pair.p = p;
    if (uses_word_library(p)) {
        zz_p::init(static_cast<long>(p));
        pair.a = to_zz_pX(a);
        pair.b = to_zz_pX(b);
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
    return polygcd::to_WordPoly(x);
}

WordPoly library_gcd(const WordPoly &a, const WordPoly &b, std::uint64_t p) {
    return library_gcd(library_pair(a, b, p));
}

} // namespace polygcd
