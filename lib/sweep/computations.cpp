/*
 * Builds lists of named computations to run on a row's pair, on words, multi-word residues or
 * NTL's ZZ_pX as modulus_path decides. Each entry holds a name and two callables: the first
 * converts a pair and returns a function that computes on it, the second converts, computes and
 * returns the result as a ZZ_pX. The code sets no ZZ_p modulus itself, and NTL's ZZ_pX arithmetic
 * needs one in place when the callables run.
 */
#include "sweep/computations.h"
#include "compare/library_gcd.h"
#include "euklid/euklid.h"
#include "euklid/multiword_euklid.h"
#include "word/wordpoly.h"

#include <NTL/lzz_pX.h>

#include <memory>

using namespace NTL;

namespace polygcd {

namespace {

// A computation on the row's pair in words, turned into words once per row,
// outside the timed span; each run keeps its result, as the plain sweep does.
Computation on_words(const std::string &name,
                     const std::function<WordPoly(const WordPoly &, const WordPoly &)> &gcd) {
    return {name,
            [gcd](const ZZ_pX &a, const ZZ_pX &b) {
                struct Words {
                    WordPoly a, b, result;
                };
                auto w = std::make_shared<Words>(Words{to_WordPoly(a), to_WordPoly(b), {}});
                // Copies of the returned function share one Words, which lives until the last of
                // them goes; a repeated run overwrites the result of the one before.
                return std::function<void()>([w, gcd] { w->result = gcd(w->a, w->b); });
            },
            [gcd](const ZZ_pX &a, const ZZ_pX &b) {
                return to_ZZ_pX(gcd(to_WordPoly(a), to_WordPoly(b)));
            }};
}

// The same on multi-word residues modulo m.
Computation on_multiword(const std::string &name, const MultiwordModulus &m) {
    // Holds m by value, because the callables built from it outlive this call and its reference
    // parameter.
    const auto to_multiword = [m](const ZZ_pX &a) {
        MultiwordPoly x;
        conv(x, a, m);
        return x;
    };
    return {name,
            [m, to_multiword](const ZZ_pX &a, const ZZ_pX &b) {
                struct Residues {
                    MultiwordPoly a, b, result;
                };
                auto w = std::make_shared<Residues>(Residues{to_multiword(a), to_multiword(b), {}});
                return std::function<void()>([w, m] { w->result = euklid(w->a, w->b, m); });
            },
            [m, to_multiword](const ZZ_pX &a, const ZZ_pX &b) {
                ZZ_pX x;
                conv(x, euklid(to_multiword(a), to_multiword(b), m), m);
                return x;
            }};
}

// A computation on the library's polynomials as they are.
Computation on_library_polynomials(const std::string &name,
                                   ZZ_pX (*gcd)(const ZZ_pX &, const ZZ_pX &)) {
    return {name,
            [gcd](const ZZ_pX &a, const ZZ_pX &b) {
                auto c = std::make_shared<ZZ_pX>();
                // The pair is held by reference, not copied as in on_words: a and b must outlive
                // the returned function.
                return std::function<void()>([&a, &b, c, gcd] { *c = gcd(a, b); });
            },
            gcd};
}

// NTL's XGCD's t on ZZ_pX: the cofactor the columns of the extended Euclid
// check by.
ZZ_pX ntl_xgcd(const ZZ_pX &a, const ZZ_pX &b) {
    ZZ_pX d, s, t;
    XGCD(d, s, t, a, b);
    return t;
}

ZZ_pX extended_euklid(const ZZ_pX &a, const ZZ_pX &b) {
    ZZ_pX d, s, t;
    xeuklid(d, s, t, a, b);
    return t;
}

// NTL's XGCD on its word-size zz_pX modulo the prime p, the pair converted
// once per row outside the timed span.
Computation on_word_library(const std::string &name, std::uint64_t p) {
    const auto to_zz = [p](const ZZ_pX &x) {
        // The push makes p the current zz_p modulus and restores the previous one on return, so
        // whoever computes with y must install p again.
        zz_pPush push(static_cast<long>(p));
        zz_pX y;
        conv(y, to_WordPoly(x));
        return y;
    };
    return {name,
            [p, to_zz](const ZZ_pX &a, const ZZ_pX &b) {
                struct Pair {
                    zz_pX a, b, d, s, t;
                };
                auto w = std::make_shared<Pair>(Pair{to_zz(a), to_zz(b), {}, {}, {}});
                return std::function<void()>([w, p] {
                    // The conversion's push has ended by now, so each run installs p for itself.
                    zz_pPush push(static_cast<long>(p));
                    XGCD(w->d, w->s, w->t, w->a, w->b);
                });
            },
            [p, to_zz](const ZZ_pX &a, const ZZ_pX &b) {
                zz_pX za = to_zz(a), zb = to_zz(b), d, s, t;
                // Stays in force until the return expression is evaluated, so t is also converted
                // back under p.
                zz_pPush push(static_cast<long>(p));
                XGCD(d, s, t, za, zb);
                return to_ZZ_pX(to_WordPoly(t));
            }};
}

// The extended euklid on words, both cofactors as xeuklid gives them.
WordPoly word_xeuklid(const WordPoly &a, const WordPoly &b, const ModulusPath &path) {
    WordPoly d, s, t;
    // On failure ArithmeticError does not return, so t is handed out only when the cofactors were
    // computed.
    if (!try_xeuklid(d, s, t, a, b, path))
        ArithmeticError(non_invertible);
    return t;
}

} // namespace

std::vector<Computation> bezout_computations(const ZZ &p, bool compare) {
    const ModulusPath path = modulus_path(p);
    std::vector<Computation> all;
    if (compare)
        all.push_back(on_library_polynomials("ntl_ZZ_pX_xgcd", ntl_xgcd));
    // The library's path and euklid's are chosen separately. Without words for the library, this
    // entry runs the same function as ntl_ZZ_pX_xgcd under another name.
    if (path.library_on_words())
        all.push_back(on_word_library("ntl_polygcd_xgcd", path.word.p));
    else
        all.push_back(on_library_polynomials("ntl_polygcd_xgcd", ntl_xgcd));
    if (path.residues == Residues::words)
        all.push_back(on_words("xeuklid", [path](const WordPoly &a, const WordPoly &b) {
            return word_xeuklid(a, b, path);
        }));
    else
        all.push_back(on_library_polynomials("xeuklid", extended_euklid));
    return all;
}

// Goes through ZZ so that both overloads choose their path in one place.
std::vector<Computation> polygcd_computations(std::uint64_t p) {
    return polygcd_computations(NTL::conv<ZZ>(p));
}

std::vector<Computation> polygcd_computations(const ZZ &p) {
    const ModulusPath path = modulus_path(p);
    // Only words returns from inside the switch; the other two kinds share the return below, which
    // differs between them just in the euklid entry.
    switch (path.residues) {
    case Residues::words:
        return {
            ntl_gcd_computation(),
            on_words("ntl_polygcd", [path](const WordPoly &a,
                                           const WordPoly &b) { return library_gcd(a, b, path); }),
            on_words("euklid", [path](const WordPoly &a, const WordPoly &b) {
                return euklid(a, b, path.word);
            })};
    case Residues::multiword:
    case Residues::big_integers:
        break;
    }
    // For big integers both library entries and euklid take the ZZ_pX pair unconverted.
    return {ntl_gcd_computation(),
            on_library_polynomials("ntl_polygcd",
                                   [](const ZZ_pX &a, const ZZ_pX &b) { return GCD(a, b); }),
            path.residues == Residues::multiword
                ? on_multiword("euklid", path.multiword)
                : on_library_polynomials(
                      "euklid", [](const ZZ_pX &a, const ZZ_pX &b) { return euklid(a, b); })};
}

} // namespace polygcd
