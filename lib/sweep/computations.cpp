#include "sweep/computations.h"
#include "euklid/euklid.h"
#include "compare/library_gcd.h"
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

} // namespace

std::vector<Computation> polygcd_computations(std::uint64_t p) {
    return {
        ntl_gcd_computation(),
        on_words("ntl_polygcd",
                 [p](const WordPoly &a, const WordPoly &b) { return library_gcd(a, b, p); }),
        on_words("euklid", [p](const WordPoly &a, const WordPoly &b) { return euklid(a, b, p); })};
}

std::vector<Computation> polygcd_computations(const ZZ &p) {
    if (NumBits(p) <= 63)
        return polygcd_computations(NTL::conv<unsigned long>(p));
    const auto on_library_polynomials = [](const std::string &name,
                                           ZZ_pX (*gcd)(const ZZ_pX &, const ZZ_pX &)) {
        return Computation{name,
                           [gcd](const ZZ_pX &a, const ZZ_pX &b) {
                               auto c = std::make_shared<ZZ_pX>();
                               return std::function<void()>([&a, &b, c, gcd] { *c = gcd(a, b); });
                           },
                           gcd};
    };
    return {ntl_gcd_computation(),
            on_library_polynomials("ntl_polygcd",
                                   [](const ZZ_pX &a, const ZZ_pX &b) { return GCD(a, b); }),
            on_library_polynomials("euklid",
                                   [](const ZZ_pX &a, const ZZ_pX &b) { return euklid(a, b); })};
}

} // namespace polygcd
