// Polynomials and moduli as people write them, "x^4 - 1" and "2^127 - 1":
// polygcd's second form of input and output (--notation x), beside the
// library's bracketed one (polytext.h).
#pragma once

#include <NTL/ZZ_pX.h>

#include <functional>
#include <ostream>
#include <streambuf>
#include <string>

namespace polygcd {

// Where and why a text could not be read: "line 2, column 5: expected a
// term". Lines and columns count from 1, columns in bytes.
struct NotationError {
    long line = 0, column = 0;
    std::string what;
};
std::string message(const NotationError &e);

// The exponents and sizes a text may ask for: a power of the variable at
// most max_power, an integer of at most max_integer_bits bits: a short text
// could otherwise ask for more memory than the machine has (the library
// keeps room for a residue in every coefficient, over a hundred bytes each
// for a modulus of a few words).
constexpr long max_power = 1L << 20;
constexpr long max_integer_bits = 1L << 26;
// A polynomial, or what a product or power of polynomials would build, may
// have at most this many bits of coefficients: its degree + 1 times the
// width of p (128 MiB).
constexpr long max_polynomial_bits = 1L << 30;

// Reads an integer expression of one line: integers joined by ^, * and the
// binary + and -, with an optional sign first and white space anywhere
// between tokens, as in 2^256 - 2^224 + 2^192 + 2^96 - 1; ** is ^, and the
// minus sign U+2212 is -. ^ binds tightest (right to left), then *, then +
// and -. Every integer, power, product and sum has at most max_integer_bits
// bits, checked exactly before it is built (or, within a hair of the cap,
// after); long products and sums are evaluated in a balanced order, and the
// products and powers of one expression may build at most 2^28 bits in all,
// so that the time stays near linear in the text and its results. line is
// the line's number, for errors.
bool read_integer_expression(NTL::ZZ &value, const std::string &text, long line,
                             NotationError &error);

// Reads a polynomial of one line under the library's current modulus: a
// sum of terms, each an optional sign and a product of factors, a factor an
// integer, the variable or a sum in parentheses, raised by ^ (or **) to an
// integer power where wanted; factors are joined by * or stand side by side
// where the next starts with the variable or a parenthesis: 3*x^2, 3x^2,
// -x, (x + 1)^5 (x - 2), 2x(x + 1); like terms added; 0 is the zero
// polynomial; U+2212 is -. Coefficients of any length are reduced modulo p.
// What a power of the variable, a product or a power would build is checked
// against max_power and max_polynomial_bits before it is built; parentheses
// nest at most 1000 deep. variable is the letter of the variable: 0 on
// entry when it is not yet known, and then the letter the text uses; a
// text with another letter is an error.
bool read_notation(NTL::ZZ_pX &x, char &variable, const std::string &text, long line,
                   NotationError &error);

// The lines of an input one after another, as they arrive: blank ones
// (empty, or only white space) skipped, and numbered from 1 as the input has
// them. A line is returned as soon as its newline is read, so that a reader
// at a terminal or a pipe that stays open need not wait for the end.
class NotationLines {
  public:
    explicit NotationLines(std::streambuf &in) : in_(in) {}
    // The next line that is not blank, or false at the end of the input.
    bool next(std::string &line);
    // The number of the line last returned; after next returned false, the
    // number of the line past the last.
    long number() const { return number_; }

  private:
    std::streambuf &in_;
    long number_ = 0;
    bool ended_ = false;
};

// A problem in the notation: its next three lines that are not blank, the
// modulus p as an integer expression, then f and g under p, which use_modulus
// makes the library's current modulus (the library checks it, as for the
// bracketed form). variable is the letter f and g use, x when they use
// none. Returns false with error where the text is wrong, and where the
// input ends before the problem: then ended says whether it ended before
// its first line, where a run of several problems ends well.
bool read_notation_problem(NTL::ZZ &p, NTL::ZZ_pX &f, NTL::ZZ_pX &g, char &variable,
                           NotationLines &lines,
                           const std::function<void(const NTL::ZZ &)> &use_modulus,
                           NotationError &error, bool &ended);

// Writes x highest degree first, coefficients in 0..p-1, a coefficient 1
// left out, * between a coefficient and its power, x for x^1:
// "x^2 + 3*x + 7"; zero as "0". centered writes a coefficient above p/2 as
// its difference from p, joined by " - ": "x^2 - 4*x - 1".
void write_notation(std::ostream &out, const NTL::ZZ_pX &x, char variable, bool centered = false);
std::string notation_text(const NTL::ZZ_pX &x, char variable, bool centered = false);

} // namespace polygcd
