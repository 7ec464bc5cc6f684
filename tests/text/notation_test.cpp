// The readers and the writer of ordinary notation: integer expressions,
// polynomials in one variable, and where an error is.
#include "text/notation.h"

#include <NTL/ZZ_pX.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

using namespace NTL;
using namespace polygcd;

namespace {

// Runs the integer-expression reader, the polynomial reader and the polynomial writer over tables
// of text and expected results. The helper below parses the bracketed form with NTL's own
// operator, so expected polynomials do not come from the reader under test. Both it and the
// polynomial tests work under NTL's global modulus, so ZZ_p::init must run before a polynomial is
// built or compared. Reader tests check the value on success, and on refusal the message with its
// line and column. The size tests step one past each limit, since an accepted edge and a refused
// neighbour together pin the cap.
ZZ_pX brackets(const char *text) {
    std::istringstream s(text);
    ZZ_pX x;
    s >> x;
    return x;
}

TEST(IntegerExpression, IsEvaluatedExactly) {
    const struct {
        const char *text;
        ZZ value;
    } cases[] = {
        {"7", to_ZZ(7)},
        {"  7 ", to_ZZ(7)},
        {"-12", to_ZZ(-12)},
        {"2^127 - 1", power2_ZZ(127) - 1},
        {"2^127-1", power2_ZZ(127) - 1},
        {"2^255 - 19", power2_ZZ(255) - 19},
        {"2^256 - 2^224 + 2^192 + 2^96 - 1",
         power2_ZZ(256) - power2_ZZ(224) + power2_ZZ(192) + power2_ZZ(96) - 1},
        {"2^3^2", to_ZZ(512)}, // right to left
        {"-2^2", to_ZZ(-4)},   // the sign applies to the power
        {"3 * 5 ^ 2 + 1", to_ZZ(76)},
        {"10^40 + 1", conv<ZZ>("10000000000000000000000000000000000000001")},
        {"0^0", to_ZZ(1)},
        {"1^99999999999999", to_ZZ(1)},
        {"12345678901234567890123 * 2", conv<ZZ>("24691357802469135780246")},
    };
    for (const auto &c : cases) {
        // Value and error are new for each case, so a result left by one expression cannot make
        // the next one pass.
        ZZ value;
        NotationError error;
        EXPECT_TRUE(read_integer_expression(value, c.text, 1, error))
            << c.text << ": " << error.what;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

// A chain of powers of any length, without a recursion as deep as it.
TEST(IntegerExpression, ALongChainOfPowers) {
    // Powers group from the right, so the tail of ones collapses first: 3^1^...^1^2 is 3^1 = 3,
    // and 2^3^1^...^1 is 2^3 = 8. Grouping from the left would give 9 for the first.
    std::string chain = "3";
    for (int i = 0; i < 200000; ++i)
        chain += "^1";
    ZZ value;
    NotationError error;
    ASSERT_TRUE(read_integer_expression(value, chain + "^2", 1, error)) << error.what;
    EXPECT_EQ(value, 3);
    ASSERT_TRUE(read_integer_expression(value, "2^" + chain, 1, error)) << error.what;
    EXPECT_EQ(value, 8);
}

// The cap of 2^26 bits, exact at the edge both ways, whatever builds the
// integer; an exponent past any word is refused, not wrapped.
TEST(IntegerExpression, TheSizeCapIsExact) {
    const long cap = max_integer_bits;
    // The largest power of 3 within the cap, found by its size.
    long k = static_cast<long>(static_cast<double>(cap) / std::log2(3.0));
    // The estimate from floating point may be off by a little either way. The first loop raises k
    // while the next power still fits, the second lowers it while 3^k itself is too long, so
    // afterwards 3^k fits and 3^(k + 1) does not.
    while (NumBits(power(to_ZZ(3), k + 1)) <= cap)
        ++k;
    while (NumBits(power(to_ZZ(3), k)) > cap)
        --k;
    // 2^n has n + 1 bits, which is why 2^67108863 is the last power of two to fit. The sum that
    // passes the cap and comes back shows that a running total may exceed it as long as the result
    // fits, and the product with 0 must be accepted although its other two factors together would
    // not fit. An exponent of 2^64 wrapped to a word would be 0 and give 1 + 5 = 6, so acceptance
    // there would mean a silently wrong value.
    const struct {
        std::string text;
        bool fits;
    } cases[] = {
        {"2^67108863", true},            // 2^26 bits
        {"2^67108864", false},           // 2^26 + 1
        {"2^33554432*2^33554431", true}, // 2^26 bits, by a product
        {"2^33554432*2^33554432", false},
        {"3^" + std::to_string(k), true},
        {"3^" + std::to_string(k + 1), false},
        {"3^67108864", false},
        {"255^9586980", false},
        {"2^67108863 + 2^67108863", false}, // a sum past it
        {"2^67108863 + 2^67108863 - 2^67108863", true},
        {"2^18446744073709551616 + 5", false},
        {"2^18446744073709551617", false},
        {"0 * 2^67108863 * 2^67108863", true},
    };
    for (const auto &c : cases) {
        ZZ value;
        NotationError error;
        EXPECT_EQ(read_integer_expression(value, c.text, 1, error), c.fits)
            << c.text.substr(0, 40) << ": " << error.what;
        // On refusal there is no value to measure; an accepted one must itself respect the cap.
        if (c.fits) {
            EXPECT_LE(NumBits(value), cap) << c.text.substr(0, 40);
        }
    }
}

// What an expression may cost besides its digits: a long product or sum is
// evaluated in a balanced order, and one that would build more than 2^28
// bits of products and powers in all is refused where it would.
TEST(IntegerExpression, ItsWorkIsBoundedByItsText) {
    // A million factors of 2 must give 2^1000000. Multiplied strictly from the left, each step
    // would go over an ever longer product, so the length of this text is what makes a quadratic
    // evaluation show.
    ZZ value;
    NotationError error;
    std::string doubled;
    for (int i = 0; i < 1000000; ++i)
        doubled += "2*";
    ASSERT_TRUE(read_integer_expression(value, doubled + "1", 1, error)) << error.what;
    EXPECT_EQ(value, power2_ZZ(1000000));
    // The leading term alone has 67108863 bits. Adding the 100000 ones to it one at a time would
    // risk a pass over a number of that size for each, where a balanced order gathers the small
    // terms first.
    std::string ones = "2^67108862";
    for (int i = 0; i < 100000; ++i)
        ones += " + 1";
    ASSERT_TRUE(read_integer_expression(value, ones, 1, error)) << error.what;
    EXPECT_EQ(value, power2_ZZ(67108862) + 100000);
    // A hundred pairs of large powers that cancel: refused at the fifth.
    std::string pairs;
    // 3^42000000 has about 66.6 million bits. Four of them stay just under 2^28 = 268435456, and
    // the fifth passes it. One pair is 26 characters long, so the third pair starts at column 53
    // and its first ^, the fifth power, is at column 54, as the message says.
    for (int i = 0; i < 100; ++i)
        pairs += "3^42000000 - 3^42000000 + ";
    EXPECT_FALSE(read_integer_expression(value, pairs + "7", 1, error));
    EXPECT_EQ(message(error), "line 1, column 54: the expression is too costly (at most 2^28 "
                              "bits of products and powers in all)");
}

TEST(IntegerExpression, ErrorsSayWhatAndWhere) {
    // Columns count from 1, and an input that ends too early is reported one past its last
    // character: "2^" fails at column 3. A power that is too large is reported at its ^ sign; in
    // "3^9^9" that is the first one, because 9^9 = 387420489 is itself small enough and only 3
    // raised to it is not.
    const struct {
        const char *text, *message;
    } cases[] = {
        {"", "line 1, column 1: expected an integer"},
        {"2^", "line 1, column 3: expected an integer"},
        {"2 ^ x", "line 1, column 5: expected an integer"},
        {"2^127 - ", "line 1, column 9: expected an integer"},
        {"7 8", "line 1, column 3: expected +, -, * or ^"},
        {"(2)", "line 1, column 1: expected an integer"},
        {"2/3", "line 1, column 2: expected +, -, * or ^"},
        {"2^99999999999", "line 1, column 2: the power is too large"},
        {"3^9^9", "line 1, column 2: the power is too large"},
    };
    for (const auto &c : cases) {
        // The 5 is a marker: the reader must not touch its output on failure, so it has to be
        // there still at the end.
        ZZ value = to_ZZ(5);
        NotationError error;
        EXPECT_FALSE(read_integer_expression(value, c.text, 1, error)) << c.text;
        EXPECT_EQ(message(error), c.message) << c.text;
        EXPECT_EQ(value, 5) << "left as it was: " << c.text;
    }
}

TEST(Notation, ReadsTermsInAnyOrderAndAddsLikeOnes) {
    ZZ_p::init(to_ZZ(7));
    // The bracketed form lists the constant term first, so x^4 - 1 modulo 7 is [6 0 0 0 1]. A
    // variable of 0 means that the text named none. One that is named counts even if it drops out
    // of the result, as in "x^0 + 2", which is the constant 3 but still reports x.
    const struct {
        const char *text, *bracketed;
        char variable;
    } cases[] = {
        {"x^4 - 1", "[6 0 0 0 1]", 'x'},
        {"3*x^2", "[0 0 3]", 'x'},
        {"3x^2", "[0 0 3]", 'x'},
        {"3 x ^ 2", "[0 0 3]", 'x'},
        {"-x", "[0 6]", 'x'},
        {"x", "[0 1]", 'x'},
        {"7", "[]", 0},
        {"0", "[]", 0},
        {"x + x", "[0 2]", 'x'},
        {"1 + 5x + 6*x^2", "[1 5 6]", 'x'},
        {"6x^2 + 1 + 5x", "[1 5 6]", 'x'},
        {"x^2 - x^2 + 3", "[3]", 'x'},
        {"+t^3 - 8", "[6 0 0 1]", 't'},
        {"100000000000000000000000000001 y", "[0 6]", 'y'}, // 10^29 + 1 = 6 mod 7
        {"x^0 + 2", "[3]", 'x'},
    };
    for (const auto &c : cases) {
        ZZ_pX x;
        // Passed in as 0, the variable is open and the first letter read settles it; the reader
        // hands it back through the same argument.
        char variable = 0;
        NotationError error;
        EXPECT_TRUE(read_notation(x, variable, c.text, 2, error)) << c.text << ": " << error.what;
        EXPECT_EQ(x, brackets(c.bracketed)) << c.text;
        EXPECT_EQ(variable, c.variable) << c.text;
    }
}

TEST(Notation, ErrorsSayWhatAndWhere) {
    ZZ_p::init(to_ZZ(7));
    // The variable is an input here: with 0 the text chooses its own, with 'x' another letter is
    // refused even at the start. Columns count bytes, not characters: the minus sign in the last
    // case takes three bytes, 7 to 9, so the missing term is at column 10. A power that is too
    // large is reported at its exponent, unlike in integer expressions, and a product at the * or,
    // without one, at the opening parenthesis.
    const struct {
        const char *text;
        char variable;
        const char *message;
    } cases[] = {
        {"", 0, "line 2, column 1: expected a term"},
        {"x^2 +", 0, "line 2, column 6: expected a term"},
        {"x^2 + + x", 0, "line 2, column 7: expected a term"},
        {"x^", 0, "line 2, column 3: expected an integer"},
        {"x^-1", 0, "line 2, column 3: expected an integer"},
        {"3*", 0, "line 2, column 3: expected a term"},
        {"3 4", 0, "line 2, column 3: expected + or -"},
        {"x y", 0, "line 2, column 3: expected the variable x"},
        {"2x + 3y", 'x', "line 2, column 7: expected the variable x"},
        {"y", 'x', "line 2, column 1: expected the variable x"},
        {"x^1048577", 0, "line 2, column 3: the power is too large (at most 1048576)"},
        {"[1 2]", 0, "line 2, column 1: expected a term"},
        {"x***2", 0, "line 2, column 4: expected an integer"},
        {"(x + 1", 0, "line 2, column 7: expected )"},
        {"x + 1)", 0, "line 2, column 6: expected + or - (this ) closes nothing)"},
        {"()", 0, "line 2, column 2: expected a term"},
        {"(x + 1)^-2", 0, "line 2, column 9: expected an integer"},
        {"(x + 1)^1048577", 0, "line 2, column 9: the power is too large (at most 1048576)"},
        {"(x^2 + 1)^524289", 0,
         "line 2, column 11: the power is too large (at most degree 1048576)"},
        {"x^1048576 * x", 0,
         "line 2, column 11: the product is too large (at most degree 1048576)"},
        {"x^1048576 (x + 1)", 0,
         "line 2, column 11: the product is too large (at most degree 1048576)"},
        {"2x - 3\xE2\x88\x92", 0, "line 2, column 10: expected a term"},
    };
    for (const auto &c : cases) {
        // Starts with a known polynomial, so that a partly stored result would show in the last
        // check.
        ZZ_pX x = brackets("[1 2 3]");
        char variable = c.variable;
        NotationError error;
        EXPECT_FALSE(read_notation(x, variable, c.text, 2, error)) << c.text;
        EXPECT_EQ(message(error), c.message) << c.text;
        EXPECT_EQ(x, brackets("[1 2 3]")) << "left as it was: " << c.text;
    }
}

// Products, powers and parentheses as people write them, against the
// expanded form, at a word, a multi-word and a big-integer modulus.
TEST(Notation, ReadsProductsAndPowersAsTheirExpansion) {
    // A sign applies to the whole power after it: -(x - 1)^2 + (x - 1)(x + 1) is -x^2 + 2x - 1 +
    // x^2 - 1 = 2x - 2. The escaped bytes are the Unicode minus sign, which must read like the
    // ASCII one.
    const struct {
        const char *text, *expanded;
    } cases[] = {
        {"(x^2 - 1)*(x^2 + 1)", "x^4 - 1"},
        {"(x^2 - 1)(x^2 + 1)", "x^4 - 1"},
        {"(x + 1)^5", "x^5 + 5x^4 + 10x^3 + 10x^2 + 5x + 1"},
        {"(x + 1)**5", "x^5 + 5x^4 + 10x^3 + 10x^2 + 5x + 1"},
        {"2(x + 1)^2", "2x^2 + 4x + 2"},
        {"(x + 1)(x + 3)", "x^2 + 4x + 3"},
        {"(x + 1) (x + 3)", "x^2 + 4x + 3"},
        {"2x(x + 1)", "2x^2 + 2x"},
        {"x(x + 1)x", "x^3 + x^2"},
        {"3*4x", "12x"},
        {"x**2 - x ** 3", "-x^3 + x^2"},
        {"-(x - 1)^2 + (x - 1)(x + 1)", "2x - 2"},
        {"((x))^2", "x^2"},
        {"(x + 1)^0", "1"},
        {"0(x + 1)^7 + 5", "5"},
        {"(2x + 2)^3 - 8(x + 1)^3", "0"},
        {"2^3 x", "8x"},
        {"x \xE2\x88\x92 1", "x - 1"},
        {"\xE2\x88\x92x^2 \xE2\x88\x92 (x \xE2\x88\x92 2)", "-x^2 - x + 2"},
    };
    // The last modulus, 2^64, is composite, so reading must get by with adding and multiplying and
    // may not rely on inverses.
    for (const ZZ &p : {to_ZZ(7), power2_ZZ(127) - 1, power2_ZZ(64)}) {
        ZZ_p::init(p);
        for (const auto &c : cases) {
            ZZ_pX x, expected;
            char variable = 0, expected_variable = 0;
            NotationError error;
            // The expanded form goes through the same reader, but uses only sums of single terms,
            // which have their own test above. If it cannot be read there is nothing to compare
            // with, so the test stops here.
            ASSERT_TRUE(read_notation(expected, expected_variable, c.expanded, 1, error))
                << c.expanded << ": " << error.what;
            EXPECT_TRUE(read_notation(x, variable, c.text, 2, error))
                << c.text << ": " << error.what;
            EXPECT_EQ(x, expected) << c.text;
        }
    }
}

// What a polynomial may cost, whatever builds it: 2^30 bits of coefficients
// at most, checked before anything is allocated, exactly at the edge.
TEST(Notation, RefusesPolynomialsOfMoreThanTwoToTheThirtyBits) {
    ZZ_p::init(power2_ZZ(65536) + 1);                  // 65537 bits a coefficient
    // Degree d needs d + 1 coefficients, hence the - 1. 2^30 / 65537 rounds down to 16383
    // coefficients, so the highest degree is 16382.
    const long most = max_polynomial_bits / 65537 - 1; // the highest degree that fits
    // All of these degrees are far below the degree cap of 1048576, so a refusal here can only
    // come from the size in bits. The limit has to hold for a plain power, a product and a power
    // of a sum alike.
    const struct {
        std::string text;
        bool fits;
    } cases[] = {
        {"x^" + std::to_string(most), true},
        {"x^" + std::to_string(most + 1), false},
        {"x^20000", false},
        {"(x + 1)^" + std::to_string(most + 1), false},
        {"x^" + std::to_string(most) + " * x", false},
        {"(x^2 + 1)^" + std::to_string(most / 2), true},
    };
    for (const auto &c : cases) {
        ZZ_pX x;
        char variable = 0;
        NotationError error;
        EXPECT_EQ(read_notation(x, variable, c.text, 2, error), c.fits) << c.text;
        if (!c.fits) {
            EXPECT_EQ(error.what, "the polynomial is too large (at most 2^30 bits of coefficients)")
                << c.text;
        }
    }
    // At 16385 bits a coefficient, degree 1048576 is within the degree cap but needs some 2^34
    // bits, so the size check must refuse what the degree check lets through.
    ZZ_p::init(power2_ZZ(16384) + 1);
    ZZ_pX x;
    char variable = 0;
    NotationError error;
    EXPECT_FALSE(read_notation(x, variable, "x^1048576", 2, error));
    EXPECT_EQ(message(error),
              "line 2, column 3: the polynomial is too large (at most 2^30 bits of coefficients)");
}

// The degree cap, exact at the edge both ways, for a power of the variable
// and for what a product or a power builds.
TEST(Notation, TheDegreeCapIsExact) {
    ZZ_p::init(to_ZZ(7));
    // 524288 is half the cap, so two such powers multiply to exactly 1048576, and one more in
    // either exponent goes over it. (x^2 + 1)^524289 would have degree 1048578.
    const struct {
        const char *text;
        long degree; // -1: refused
    } cases[] = {
        {"x^1048576", 1048576},      {"x^1048577", -1},         {"x^524288 * x^524288", 1048576},
        {"x^524288 * x^524289", -1}, {"(x^2)^524288", 1048576}, {"(x^2 + 1)^524289", -1},
    };
    for (const auto &c : cases) {
        ZZ_pX x;
        char variable = 0;
        NotationError error;
        EXPECT_EQ(read_notation(x, variable, c.text, 2, error), c.degree >= 0) << c.text;
        if (c.degree >= 0) {
            EXPECT_EQ(deg(x), c.degree) << c.text;
        }
    }
}

// Parentheses may nest to a depth, not to the length of the line.
TEST(Notation, DeepParenthesesAreRefusedNotFollowed) {
    ZZ_p::init(to_ZZ(7));
    ZZ_pX x;
    char variable = 0;
    NotationError error;
    EXPECT_TRUE(read_notation(x, variable, std::string(1000, '(') + "x" + std::string(1000, ')'), 2,
                              error));
    // The closing parentheses are missing as well, yet the depth is what must be reported: the
    // reader has to stop at the 1001st opening one, without going on to the end of the text.
    EXPECT_FALSE(read_notation(x, variable, std::string(100000, '(') + "x", 2, error));
    EXPECT_EQ(message(error),
              "line 2, column 1001: the parentheses are nested too deeply (at most 1000)");
}

TEST(Notation, WritesHighestDegreeFirst) {
    ZZ_p::init(to_ZZ(7));
    // Coefficients are written as residues from 0 to p - 1, so -1 modulo 7 comes out as 6 and no
    // minus sign appears. Zero terms are dropped, as the 7 in the first case, and a coefficient 1
    // is left out unless it is the constant term.
    const struct {
        const char *bracketed;
        char variable;
        const char *text;
    } cases[] = {
        {"[7 3 1]", 'x', "x^2 + 3*x"},
        {"[6 0 0 0 1]", 'x', "x^4 + 6"},
        {"[]", 'x', "0"},
        {"[1]", 'x', "1"},
        {"[0 1]", 't', "t"},
        {"[5 2 0 4]", 'x', "4*x^3 + 2*x + 5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(notation_text(brackets(c.bracketed), c.variable), c.text) << c.bracketed;
}

} // namespace
