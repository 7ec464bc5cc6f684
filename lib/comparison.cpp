#include "comparison.h"
#include "euklid.h"
#include "library_gcd.h"
#include "wordpoly.h"

#include <memory>

using namespace NTL;

namespace polygcd {

namespace {

// Both inputs in words, and a place for each run's result, for as long as
// the row's work lives.
struct WordPair {
    WordPoly a, b, result;
};

std::shared_ptr<WordPair> words_of(const ZZ_pX &a, const ZZ_pX &b) {
    return std::make_shared<WordPair>(WordPair{to_WordPoly(a), to_WordPoly(b), {}});
}

} // namespace

std::vector<Computation> polygcd_computations(std::uint64_t p) {
    Computation library{"ntl_polygcd", [p](const ZZ_pX &a, const ZZ_pX &b) {
                            auto w = words_of(a, b);
                            return std::function<void()>(
                                [w, p] { w->result = library_gcd(w->a, w->b, p); });
                        }};
    Computation textbook{"euklid", [p](const ZZ_pX &a, const ZZ_pX &b) {
                             auto w = words_of(a, b);
                             return std::function<void()>(
                                 [w, p] { w->result = euklid(w->a, w->b, p); });
                         }};
    return {ntl_gcd_computation(), library, textbook};
}

} // namespace polygcd
