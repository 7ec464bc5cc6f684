#include "sweep/computations.h"
#include "compare/library_gcd.h"
#include "euklid/euklid.h"
#include "euklid/multiword_euklid.h"
#include "word/wordpoly.h"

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
                return std::function<void()>([w, gcd] { w->result = gcd(w->a, w->b); });
            },
            [gcd](const ZZ_pX &a, const ZZ_pX &b) {
                return to_ZZ_pX(gcd(to_WordPoly(a), to_WordPoly(b)));
            }};
}

// The same on multi-word residues modulo m.
Computation on_multiword(const std::string &name, const MultiwordModulus &m) {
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
                return std::function<void()>([&a, &b, c, gcd] { *c = gcd(a, b); });
            },
            gcd};
}

} // namespace

std::vector<Computation> polygcd_computations(std::uint64_t p) {
    return polygcd_computations(NTL::conv<ZZ>(p));
}

std::vector<Computation> polygcd_computations(const ZZ &p) {
    const ModulusPath path = modulus_path(p);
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
    return {ntl_gcd_computation(),
            on_library_polynomials("ntl_polygcd",
                                   [](const ZZ_pX &a, const ZZ_pX &b) { return GCD(a, b); }),
            path.residues == Residues::multiword
                ? on_multiword("euklid", path.multiword)
                : on_library_polynomials(
                      "euklid", [](const ZZ_pX &a, const ZZ_pX &b) { return euklid(a, b); })};
}

} // namespace polygcd
