// euklid by direct calls, and the error path it shares with the library.
#include "euklid/euklid.h"
#include "process/failure.h"

#include <NTL/ZZ_pX.h>
#include <gtest/gtest.h>

#include <new>
#include <sstream>

using namespace NTL;
using namespace polygcd;

namespace {

ZZ_pX poly(const char *text) {
    std::istringstream s(text);
    ZZ_pX x;
    s >> x;
    return x;
}

struct Case {
    long p;
    const char *a;
    const char *b;
    const char *result;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.a << ", " << c.b << " mod " << c.p; }

class Euklid : public testing::TestWithParam<Case> {};

TEST_P(Euklid, ReturnsTheLastNonzeroRemainderUnnormalised) {
    const Case &c = GetParam();
    ZZ_p::init(to_ZZ(c.p));
    const ZZ_pX a = poly(c.a), b = poly(c.b);
    const ZZ_pX expected = poly(c.result);

    EXPECT_EQ(euklid(a, b), expected);
    ZZ_pX x = poly("[1 2 3]");
    euklid(x, a, b);
    EXPECT_EQ(x, expected);
    // The inputs are the caller's and stay as they were.
    EXPECT_EQ(a, poly(c.a));
    EXPECT_EQ(b, poly(c.b));
}

INSTANTIATE_TEST_SUITE_P(Cases, Euklid,
                         testing::Values(Case{7, "[2 2]", "[4 4]", "[4 4]"}, // no swap
                                         Case{7, "[5]", "[1 1]", "[5]"},     // swap
                                         Case{7, "[]", "[3 6]", "[3 6]"},
                                         Case{7, "[3 6]", "[]", "[3 6]"}, Case{7, "[]", "[]", "[]"},
                                         Case{7, "[3 1 4]", "[3 1 4]", "[3 1 4]"},
                                         Case{7, "[1 2 1]", "[1 1]", "[1 1]"},
                                         // x^3 - 1 and x^2 - 1: remainder x - 1, then 0.
                                         Case{7, "[6 0 0 1]", "[6 0 1]", "[6 1]"},
                                         // (x+1)(x+2) and (x+1)(x+3): remainder 2x + 2.
                                         Case{7, "[2 3 1]", "[3 4 1]", "[6 6]"}));

// A long first quotient goes through the library's fast division; the result
// is still the GCD up to a constant.
TEST(Euklid, UnbalancedPairIsTheGcdUpToAConstant) {
    ZZ_p::init(to_ZZ(2147483647L));
    SetSeed(to_ZZ(7));
    const ZZ_pX g = random_ZZ_pX(4);
    const ZZ_pX a = g * random_ZZ_pX(400), b = g * random_ZZ_pX(3);
    const ZZ_pX monic = GCD(a, b);
    ASSERT_GE(deg(monic), 3);
    for (const ZZ_pX &x : {euklid(a, b), euklid(b, a)})
        EXPECT_EQ(x, LeadCoeff(x) * monic);
}

TEST(EuklidDeathTest, NonInvertibleLeadingCoefficientEndsTheRun) {
    EXPECT_EXIT(
        {
            install_error_handler();
            ZZ_p::init(to_ZZ(6));
            euklid(poly("[1 1]"), poly("[1 2]"));
        },
        testing::ExitedWithCode(1), "^ZZ_p: division by non-invertible element\n$");
}

// When the library is built with exceptions its errors arrive as exceptions,
// and end the run the same way.
TEST(FailureDeathTest, ExceptionsEndTheRunWithTheirMessage) {
    const auto end_with = [](auto exception) {
        try {
            throw exception;
        } catch (...) {
            fail_current_exception();
        }
    };
    EXPECT_EXIT(end_with(ArithmeticErrorObject("ZZ_p: division by non-invertible element")),
                testing::ExitedWithCode(1), "^ZZ_p: division by non-invertible element\n$");
    EXPECT_EXIT(end_with(std::bad_alloc()), testing::ExitedWithCode(1), "^out of memory\n$");
}

TEST(FailureDeathTest, TrailingNewlinesBecomeOne) {
    EXPECT_EXIT(fail("bad input\n\n"), testing::ExitedWithCode(1), "^bad input\n$");
}

} // namespace
