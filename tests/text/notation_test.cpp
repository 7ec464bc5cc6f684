// The readers and the writer of ordinary notation: integer expressions,
// polynomials in one variable, and where an error is.
#include "text/notation.h"

#include <NTL/ZZ_pX.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace NTL;
using namespace polygcd;

namespace {

// Runs tables of short texts through the integer reader, the polynomial reader and the polynomial
// writer, and compares values, variables and error messages. The helper here parses NTL's own
// bracket form, constant term first, so expected polynomials don't depend on the notation under
// test. It needs ZZ_p::init to have run, because coefficients are reduced by the current modulus;
// the polynomial tests therefore set 7 first and keep text, not ZZ_pX values, in their tables. The
// readers report success by their return value and fill the arguments passed in, which on failure
// must keep their old value or polynomial.
ZZ_pX brackets(const char *text) {
    std::istringstream s(text);
    ZZ_pX x;
    s >> x;
    return x;
}

TEST(IntegerExpression, IsEvaluatedExactly) {
    // A huge exponent is accepted when the result stays small: 1^99999999999999 is 1, while the
    // error test has 2^99999999999 refused. So the limit can't be a check of the exponent alone.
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
        ZZ value;
        NotationError error;
        EXPECT_TRUE(read_integer_expression(value, c.text, 1, error))
            << c.text << ": " << error.what;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

// A chain of powers of any length, without a recursion as deep as it.
TEST(IntegerExpression, ALongChainOfPowers) {
    std::string chain = "3";
    for (int i = 0; i < 200000; ++i)
        chain += "^1";
    ZZ value;
    NotationError error;
    // Powers group from the right, so the final 2 applies to the last 1 and the chain is still 3^1
    // = 3. Grouping from the left would give 3^2 = 9.
    ASSERT_TRUE(read_integer_expression(value, chain + "^2", 1, error)) << error.what;
    EXPECT_EQ(value, 3);
    // Here the whole chain is the exponent: it comes to 3, and 2^3 is 8.
    ASSERT_TRUE(read_integer_expression(value, "2^" + chain, 1, error)) << error.what;
    EXPECT_EQ(value, 8);
}

TEST(IntegerExpression, ErrorsSayWhatAndWhere) {
    // Columns count from 1, and a text that ends too early is reported one past its last
    // character, as "2^" is at column 3. A power that is too large is reported at its ^: in
    // "3^9^9" the inner 9^9 is fine, and the first ^, at column 2, is the one that fails.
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
        // No case has 5 as a partial result, so a reader that stored the 7 of "7 8" before failing
        // would be caught.
        ZZ value = to_ZZ(5);
        NotationError error;
        EXPECT_FALSE(read_integer_expression(value, c.text, 1, error)) << c.text;
        EXPECT_EQ(message(error), c.message) << c.text;
        EXPECT_EQ(value, 5) << "left as it was: " << c.text;
    }
}

TEST(Notation, ReadsTermsInAnyOrderAndAddsLikeOnes) {
    ZZ_p::init(to_ZZ(7));
    // Coefficients are given modulo 7, so the -8 in "+t^3 - 8" becomes 6. The variable is reported
    // even if its terms cancel or have power 0, as in "x^2 - x^2 + 3"; it stays 0 only for a text
    // without a letter.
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
        // Zero means that no variable is fixed yet, which lets the reader take the one it finds.
        char variable = 0;
        NotationError error;
        EXPECT_TRUE(read_notation(x, variable, c.text, 2, error)) << c.text << ": " << error.what;
        EXPECT_EQ(x, brackets(c.bracketed)) << c.text;
        EXPECT_EQ(variable, c.variable) << c.text;
    }
}

TEST(Notation, ErrorsSayWhatAndWhere) {
    ZZ_p::init(to_ZZ(7));
    // A nonzero variable binds the reader to that letter, so "y" fails when x is given. An
    // excessive power is reported at the exponent, not at the ^ as in integer expressions; 1048577
    // is one above the limit.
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
        {"3*", 0, "line 2, column 3: expected the variable"},
        {"3*4", 0, "line 2, column 3: expected the variable"},
        {"x y", 0, "line 2, column 3: expected + or -"},
        {"2x + 3y", 'x', "line 2, column 7: expected the variable x"},
        {"y", 'x', "line 2, column 1: expected the variable x"},
        {"x^1048577", 0, "line 2, column 3: the power is too large (at most 1048576)"},
        {"[1 2]", 0, "line 2, column 1: expected a term"},
        {"x**2", 0, "line 2, column 2: expected + or -"},
    };
    for (const auto &c : cases) {
        // Starts from a nonzero polynomial, so that clearing it or storing the terms read before
        // the error would show.
        ZZ_pX x = brackets("[1 2 3]");
        char variable = c.variable;
        NotationError error;
        EXPECT_FALSE(read_notation(x, variable, c.text, 2, error)) << c.text;
        EXPECT_EQ(message(error), c.message) << c.text;
        EXPECT_EQ(x, brackets("[1 2 3]")) << "left as it was: " << c.text;
    }
}

TEST(Notation, WritesHighestDegreeFirst) {
    ZZ_p::init(to_ZZ(7));
    // The brackets run from the constant term up and the text from the highest power down. In "[7
    // 3 1]" the 7 reduces to 0 and its term vanishes, and the leading 1 is written as x^2 without
    // a coefficient. A constant 1 is still written, and the zero polynomial gives "0".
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
