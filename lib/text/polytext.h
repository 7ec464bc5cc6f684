// Polynomials over ZZ_p in their bracketed text form, read and written.
#pragma once

#include "word/wordpoly.h"

#include <NTL/ZZ_pX.h>

#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>

namespace polygcd {

// Why a polynomial could not be read; none means it was. The reader returns
// its errors as a value: its caller decides what a bad input means (polygcd
// ends the run with the message, a test or the fuzzer looks at the value),
// and the bytes not yet read stay in the buffer.
enum class ReadError { none, bad_vector, bad_zz };

// The one-line message for an error: "bad vector input" or "bad ZZ input".
const char *message(ReadError e);

// White space as isspace sees it in the C locale; no byte outside ASCII.
bool is_space(int c);

// Reads the modulus at in as a stream reads a long, but of any length:
// optional white space, an optional "+" or "-", then decimal digits, up to
// the first byte that is not one, which stays in the buffer. Returns false,
// with p left alone, when there are no digits. A numeral of n digits costs
// GMP's conversion, near-linear in n.
bool read_modulus(NTL::ZZ &p, std::streambuf &in);

// Reads one polynomial from in, in the form
//     [ c0 c1 ... cn ]
// with optional white space (as isspace counts it in the C locale) before
// "[" and around each coefficient. A coefficient is an optional "-" followed
// at once by decimal digits, of any length; it is reduced to 0..p-1 modulo the
// current modulus, in time linear in its digits. High zero coefficients are
// dropped. Reading stops right after "]", leaving the rest in the buffer.
// On error x is left as it was and the bytes read so far are consumed.
ReadError read_poly(NTL::ZZ_pX &x, std::streambuf &in);

// The same into words, modulo p (2 <= p < 2^63).
ReadError read_poly(WordPoly &x, std::streambuf &in, std::uint64_t p);

// Writes x to out in the library's text form, byte for byte what its <<
// writes for the same polynomial: "[c0 c1 ... cn]", or "[]" for zero. The
// text goes out in pieces of 64 KiB, so it takes no memory in proportion to x.
void write(std::ostream &out, const WordPoly &x);

// The same for the library's polynomials: its own <<.
void write(std::ostream &out, const NTL::ZZ_pX &x);

// The same with each coefficient above p/2 (rounded down) written as its
// difference from p, a negative number, which reads back as the same
// residue: [4 1] modulo 5 as "[-1 1]". On words modulo p, and on the
// library's polynomials under its current modulus.
void write_centered(std::ostream &out, const WordPoly &x, std::uint64_t p);
void write_centered(std::ostream &out, const NTL::ZZ_pX &x);

// x's text form.
std::string text(const WordPoly &x);

} // namespace polygcd
