// The first line of polygcd: NTL's GCD on its word-size or big-integer
// polynomials.
#include "compare/library_gcd.h"
#include "euklid/euklid_reference.h"
#include "modulus/path.h"
#include "support/primes.h"
#include "text/polytext.h"
#include "word/wordpoly.h"

#include <NTL/ZZ_pX.h>
#include <gtest/gtest.h>

#include <sstream>

using namespace NTL;
using namespace polygcd;

namespace {

// The first line's two paths give the same monic GCD: NTL's zz_pX for primes
// below 2^60, its ZZ_pX otherwise.
TEST(LibraryGcd, WordAndBigIntegerPathsAgree) {
    SetSeed(to_ZZ(14));
    for (std::uint64_t p : boundary_primes()) {
        ZZ_p::init(conv<ZZ>(static_cast<unsigned long>(p)));
        const ZZ_pX g = random_ZZ_pX(6), a = g * random_ZZ_pX(80), b = g * random_ZZ_pX(50);
        const ModulusPath path = modulus_path(p);
        EXPECT_EQ(polygcd::text(library_gcd(to_WordPoly(a), to_WordPoly(b), path)), text(GCD(a, b)))
            << p;
        EXPECT_EQ(path.library_on_words(), p < (std::uint64_t{1} << 60)) << p;
    }
    EXPECT_FALSE(modulus_path(std::uint64_t{6}).library_on_words());
}

} // namespace
