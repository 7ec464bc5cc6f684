#include "word/wordpoly.h"

using namespace NTL;

namespace polygcd {

void normalize(WordPoly &x) {
    std::size_t n = x.size();
    while (n > 0 && x[n - 1] == 0)
        --n;
    x.resize(n);
}

void conv(ZZ_pX &x, const WordPoly &a) {
    ZZ_pX t;
    t.rep.SetLength(static_cast<long>(a.size()));
    // LoopHole, a back door into a ZZ_p that NTL declares but its manual does
    // not document, sets the residue as it is: the words are reduced already.
    for (long i = 0; i < t.rep.length(); ++i)
        conv(t.rep[i].LoopHole(), static_cast<unsigned long>(a[static_cast<std::size_t>(i)]));
    t.normalize();
    swap(x, t);
}

void conv(WordPoly &x, const ZZ_pX &a) {
    x.resize(static_cast<std::size_t>(a.rep.length()));
    for (long i = 0; i < a.rep.length(); ++i)
        x[static_cast<std::size_t>(i)] = NTL::conv<unsigned long>(rep(a.rep[i]));
}

ZZ_pX to_ZZ_pX(const WordPoly &a) {
    ZZ_pX x;
    conv(x, a);
    return x;
}

WordPoly to_WordPoly(const ZZ_pX &a) {
    WordPoly x;
    conv(x, a);
    return x;
}

void conv(zz_pX &x, const WordPoly &a) {
    zz_pX t;
    // LoopHole, as for ZZ_p, stores the residue as it is.
    t.rep.SetLength(static_cast<long>(a.size()));
    for (long i = 0; i < t.rep.length(); ++i)
        t.rep[i].LoopHole() = static_cast<long>(a[static_cast<std::size_t>(i)]);
    t.normalize();
    swap(x, t);
}

void conv(WordPoly &x, const zz_pX &a) {
    x.resize(static_cast<std::size_t>(a.rep.length()));
    for (long i = 0; i < a.rep.length(); ++i)
        x[static_cast<std::size_t>(i)] = static_cast<std::uint64_t>(rep(a.rep[i]));
}

WordPoly to_WordPoly(const zz_pX &a) {
    WordPoly x;
    conv(x, a);
    return x;
}

} // namespace polygcd
