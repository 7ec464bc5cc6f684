#include "library_gcd.h"
#include "wordmod.h"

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

WordPoly library_gcd(const WordPoly &a, const WordPoly &b, std::uint64_t p) {
    // The library's copies of the inputs go before the result is converted,
    // so at most three polynomials of the library's are alive at once.
    if (uses_word_library(p)) {
        zz_p::init(static_cast<long>(p));
        zz_pX x;
        {
            const zz_pX a1 = to_zz_pX(a), b1 = to_zz_pX(b);
            GCD(x, a1, b1);
        }
        return to_WordPoly(x);
    }
    ZZ_pX x;
    {
        const ZZ_pX a1 = to_ZZ_pX(a), b1 = to_ZZ_pX(b);
        GCD(x, a1, b1);
    }
    return polygcd::to_WordPoly(x);
}

} // namespace polygcd
