// The polynomial reader on the corners of its grammar.
#include "euklid/euklid_reference.h"
#include "support/membuf.h"
#include "support/printable.h"
#include "text/polytext.h"
#include "word/wordpoly.h"

#include <NTL/ZZ_pX.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace NTL;
using namespace polygcd;

namespace {

// Feeds the polynomial and modulus readers from memory buffers and checks three things: the
// outcome, the value, and which bytes are left unread. A helper sets NTL's global modulus, reads
// one polynomial and gathers all three in the struct below, which the tables of accepted and
// rejected texts are compared with. Further tests compare the readers with NTL's and the standard
// stream's own extraction, and the word-sized writer with the text of the NTL polynomial. The
// modulus must be set before a polynomial is made.
struct ReadResult {
    ReadError error;
    std::string poly; // the polynomial as the library prints it
    std::string rest; // what the reader left unread
};

// The polynomial starts empty, so a failed read that leaves it alone prints as []. What is left is
// taken from the buffer itself, after the read, so whitespace counts and the reader's exact
// stopping point shows.
ReadResult read(const std::string &text, long p) {
    ZZ_p::init(to_ZZ(p));
    MemoryBuffer buf(text.data(), text.size());
    ZZ_pX x;
    ReadResult r;
    r.error = read_poly(x, buf);
    std::ostringstream s;
    s << x;
    r.poly = s.str();
    r.rest.assign(std::istreambuf_iterator<char>(&buf), {});
    return r;
}

// Text and rest are strings with a length, not C strings, because one case holds a zero byte that
// would otherwise end it early.
struct Case {
    std::string text;
    long p;
    ReadError error;
    const char *poly;
    std::string rest;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case. It
// makes control bytes in a failing text readable.
void PrintTo(const Case &c, std::ostream *os) { *os << printable(c.text) << " mod " << c.p; }

class Reader : public testing::TestWithParam<Case> {};

TEST_P(Reader, ReadsByTheGrammar) {
    const Case &c = GetParam();
    const ReadResult r = read(c.text, c.p);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.poly, c.poly);
    EXPECT_EQ(r.rest, c.rest);
}

constexpr ReadError ok = ReadError::none;
constexpr ReadError vec = ReadError::bad_vector;
constexpr ReadError zz = ReadError::bad_zz;

// A minus sign also starts a new coefficient, so "[1-2]" is 1 and -2, or [1 5] modulo 7. Reading
// stops right after the closing bracket. For the wide case p = 2^63 - 25, so 2^64 = 2p + 50 and
// 2^64 + 5 leaves 55; its negative leaves p - 55.
INSTANTIATE_TEST_SUITE_P(
    Accepted, Reader,
    testing::Values(Case{"[1 2 1]", 7, ok, "[1 2 1]", ""}, Case{"[]", 7, ok, "[]", ""},
                    Case{" \t\n\v\f\r[ \t\n\v\f\r1 \t\n\v\f\r]", 7, ok, "[1]", ""},
                    Case{"[1-2]", 7, ok, "[1 5]", ""}, Case{"[-1-2]", 7, ok, "[6 5]", ""},
                    Case{"[-0 -7 -8]", 7, ok, "[0 0 6]", ""}, Case{"[007 08]", 7, ok, "[0 1]", ""},
                    Case{"[1 2 0 0]", 7, ok, "[1 2]", ""}, Case{"[0 0]", 7, ok, "[]", ""},
                    Case{"[1]]x", 7, ok, "[1]", "]x"}, Case{"[1] [2]", 7, ok, "[1]", " [2]"},
                    // 2^64 + 5 and its negative, modulo a 63-bit modulus.
                    Case{"[18446744073709551621 -18446744073709551621]", 9223372036854775783, ok,
                         "[55 9223372036854775728]", ""},
                    // 39 digits: more than two chunks of the word-sized folding.
                    Case{"[123456789012345678901234567890123456789]", 1000000007, ok, "[741412909]",
                         ""}));

// A missing bracket at either end is bad_vector; a byte that cannot start or continue a
// coefficient is bad_zz. The offending byte stays unread, as the comma in "[1, 2]", but a minus
// sign with no digit after it has already been taken: "[- 1]" leaves " 1]".
INSTANTIATE_TEST_SUITE_P(
    Rejected, Reader,
    testing::Values(Case{"", 7, vec, "[]", ""}, Case{"   ", 7, vec, "[]", ""},
                    Case{"(1 2)", 7, vec, "[]", "(1 2)"}, Case{"[1 2", 7, vec, "[]", ""},
                    Case{"[1 2 ", 7, vec, "[]", ""}, Case{"[", 7, vec, "[]", ""},
                    Case{"[1, 2]", 7, zz, "[]", ", 2]"}, Case{"[+1]", 7, zz, "[]", "+1]"},
                    Case{"[- 1]", 7, zz, "[]", " 1]"}, Case{"[1 -", 7, zz, "[]", ""},
                    Case{"[1 [2]]", 7, zz, "[]", "[2]]"}, Case{"[0x1]", 7, zz, "[]", "x1]"},
                    Case{"[1\xa0]", 7, zz, "[]", "\xa0]"}, Case{"[1--2]", 7, zz, "[]", "-2]"},
                    Case{std::string("[1\0]", 4), 7, zz, "[]", std::string("\0]", 2)}));

TEST(Reader, LeavesThePolynomialAloneOnError) {
    ZZ_p::init(to_ZZ(7));
    ZZ_pX x;
    // The second text fails only at its third coefficient, after two good ones, so a reader that
    // stored them as it went would be caught.
    std::string before = "[1 2 3]", after = "[4 5 x]";
    MemoryBuffer b1(before.data(), before.size()), b2(after.data(), after.size());
    ASSERT_EQ(read_poly(x, b1), ok);
    EXPECT_EQ(read_poly(x, b2), zz);
    std::ostringstream s;
    s << x;
    EXPECT_EQ(s.str(), "[1 2 3]");
}

TEST(Reader, ReducesModuloALargerThanWordModulus) {
    // p = 2^89 - 1, a Mersenne prime; 2^89 reads as 1 and -1 as p - 1.
    const ZZ p = power2_ZZ(89) - 1;
    ZZ_p::init(p);
    std::string text = "[618970019642690137449562112 -1 -0 -618970019642690137449562111 7]";
    MemoryBuffer buf(text.data(), text.size());
    ZZ_pX x;
    ASSERT_EQ(read_poly(x, buf), ok);
    // The last coefficient, 7, keeps the degree at 4. Without it the two zeros before it would be
    // trimmed and could not be told from missing ones.
    ASSERT_EQ(deg(x), 4);
    EXPECT_EQ(rep(coeff(x, 0)), 1);
    EXPECT_EQ(rep(coeff(x, 1)), p - 1);
    // -0 and -p are 0, not p.
    EXPECT_EQ(rep(coeff(x, 2)), 0);
    EXPECT_EQ(rep(coeff(x, 3)), 0);
    EXPECT_EQ(rep(coeff(x, 4)), 7);
}

// The reader agrees with the library's >> on multi-word moduli, on numerals
// far longer than p (which reduce in time linear in their digits), and on
// numerals either side of the length from which a coefficient is converted
// whole (1000 digits) and longer than a wide p.
TEST(Reader, AgreesWithTheLibraryOnWideModuli) {
    // A fixed seed gives the same numerals on each run, so a failure can be repeated.
    SetSeed(to_ZZ(31));
    for (const ZZ &p : {power2_ZZ(255) - 19, power2_ZZ(521) - 1, NextPrime(power2_ZZ(1000)),
                        NextPrime(power2_ZZ(5000))}) {
        ZZ_p::init(p);
        std::ostringstream text;
        // The multiples of p and their neighbours must reduce to 0, p - 1 and 1. 10^999 - 1 has
        // 999 digits, 10^999 has 1000 and 10^1000 has 1001, which puts one on each side of the
        // switch and one on it. The last, p * p + 3, reduces to 3, so the leading coefficient is
        // not zero and no earlier one is trimmed away.
        text << "[" << -RandomBits_ZZ(3000) << " " << RandomBits_ZZ(100) << " " << p << " " << -p
             << " " << p - 1 << " " << 2 * p + 1 << " " << power(to_ZZ(10), 999) - 1 << " "
             << power(to_ZZ(10), 999) << " " << -power(to_ZZ(10), 1000) << " "
             << RandomBits_ZZ(12000) << " " << -RandomBits_ZZ(12000) << " " << p * p + 3 << "]";
        const std::string t = text.str();
        MemoryBuffer buf(t.data(), t.size());
        ZZ_pX ours, theirs;
        ASSERT_EQ(read_poly(ours, buf), ok);
        std::istringstream(t) >> theirs;
        EXPECT_EQ(ours, theirs) << p;
    }
}

// The modulus is read as a stream reads a long, whenever it fits one: the
// same value and the same bytes left; past a long it is read whole.
TEST(ModulusReader, ReadsAsAStreamReadsALongAndBeyond) {
    const char *texts[] = {"7",
                           " \t\n+12 [",
                           "-0",
                           "7x",
                           "7.5",
                           "0x7",
                           "-7[",
                           "+",
                           "-",
                           "",
                           "x",
                           "- 7",
                           "00000000000000000000000000000000000000007 ",
                           "9223372036854775807",
                           "-9223372036854775808"};
    for (const char *text : texts) {
        const std::string t = text;
        std::istringstream stream(t);
        long expected = 0;
        const bool stream_ok = static_cast<bool>(stream >> expected);
        stream.clear();
        // Reads the stream's buffer directly, since formatted extraction would skip whitespace
        // that has to be compared.
        const std::string stream_rest(std::istreambuf_iterator<char>(stream), {});
        MemoryBuffer buf(t.data(), t.size());
        ZZ p;
        EXPECT_EQ(read_modulus(p, buf), stream_ok) << printable(t);
        if (stream_ok) {
            EXPECT_EQ(p, expected) << printable(t);
        }
        // Compared after a failure too, so the reader must take just as many bytes as the stream
        // does before it gives up.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(&buf), {}), stream_rest)
            << printable(t);
    }
    const std::string wide = "-1234567890123456789012345678901234567890]";
    MemoryBuffer buf(wide.data(), wide.size());
    ZZ p;
    ASSERT_TRUE(read_modulus(p, buf));
    EXPECT_EQ(p, -conv<ZZ>("1234567890123456789012345678901234567890"));
    // Looks at the next byte without taking it: the reader must stop at the first character that
    // is not a digit.
    EXPECT_EQ(buf.sgetc(), ']');
}

TEST(WordText, WritesTheBytesOfTheLibrarysOutput) {
    SetSeed(to_ZZ(12));
    for (std::uint64_t p : {2UL, 7UL, 2147483647UL, 9223372036854775783UL}) {
        ZZ_p::init(conv<ZZ>(static_cast<unsigned long>(p)));
        std::vector<ZZ_pX> polys = {ZZ_pX(), ZZ_pX(1), ZZ_pX(-1), random_ZZ_pX(200)};
        // Edge values: 0 inside, p - 1 and 2^63 - 26 (reduced) on top.
        ZZ_pX edges;
        // Coefficients 0 and 1 are never set and stay zero. 2^63 - 26 is p - 1 for the largest
        // modulus and 3 modulo 7, where the whole polynomial is [0 0 6 0 3 6].
        SetCoeff(edges, 3, 0);
        SetCoeff(edges, 2, -1);
        SetCoeff(edges, 4, conv<ZZ_p>(conv<ZZ>("9223372036854775782")));
        SetCoeff(edges, 5, -1);
        polys.push_back(edges);
        for (const ZZ_pX &x : polys)
            EXPECT_EQ(polygcd::text(to_WordPoly(x)), text(x));
    }
}

} // namespace
