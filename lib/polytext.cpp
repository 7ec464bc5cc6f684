#include "polytext.h"

#include <cstdint>

using namespace NTL;

namespace {

using traits = std::streambuf::traits_type;

// White space as isspace sees it in the C locale; no byte outside ASCII.
bool is_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

int skip_space(std::streambuf &in) {
    int c = in.sgetc();
    while (is_space(c))
        c = in.snextc();
    return c;
}

// Digits are taken in chunks of up to 18, which fit a 64-bit word, and folded
// into the residue r = (r * 10^k + chunk) mod p one chunk at a time.
constexpr int chunk_digits = 18;

constexpr std::uint64_t pow10(int k) { return k == 0 ? 1 : 10 * pow10(k - 1); }

__extension__ typedef unsigned __int128 uint128;

// Folding for moduli below 2^64: the product stays below 2^128.
std::uint64_t fold(std::uint64_t r, std::uint64_t chunk, int k, std::uint64_t p) {
    if (r == 0)
        return chunk % p;
    return static_cast<std::uint64_t>((static_cast<uint128>(r) * pow10(k) + chunk) % p);
}

// Folding for larger moduli, through the library's integers.
void fold(ZZ &r, std::uint64_t chunk, int k, const ZZ &p) {
    ZZ t;
    conv(t, static_cast<unsigned long>(chunk));
    mul(r, r, static_cast<unsigned long>(pow10(k)));
    add(r, r, t);
    rem(r, r, p);
}

// The current modulus, with its word-sized copy when it has one.
struct Modulus {
    const ZZ &p;
    bool word_sized;
    std::uint64_t pw;
};

Modulus current_modulus() {
    const ZZ &p = ZZ_p::modulus();
    const bool word_sized = NumBits(p) <= 64;
    return {p, word_sized, word_sized ? conv<unsigned long>(p) : 0};
}

// Reads the digits of one numeral (the first is known to be there) into the
// coefficient c, reduced modulo m.
void read_digits(ZZ_p &c, std::streambuf &in, bool negative, const Modulus &m) {
    const bool word_sized = m.word_sized;
    const std::uint64_t pw = m.pw;
    const ZZ &p = m.p;

    std::uint64_t rw = 0;
    ZZ rz;
    int d = in.sgetc();
    while (is_digit(d)) {
        std::uint64_t chunk = 0;
        int k = 0;
        for (; k < chunk_digits && is_digit(d); ++k, d = in.snextc())
            chunk = chunk * 10 + static_cast<std::uint64_t>(d - '0');
        if (word_sized)
            rw = fold(rw, chunk, k, pw);
        else
            fold(rz, chunk, k, p);
    }
    if (word_sized)
        conv(rz, static_cast<unsigned long>(rw));
    if (negative && !IsZero(rz))
        sub(rz, p, rz);
    c.LoopHole() = rz; // already reduced, so no further reduction is needed
}

} // namespace

const char *message(ReadError e) {
    switch (e) {
    case ReadError::none:
        return "";
    case ReadError::bad_vector:
        return "bad vector input";
    case ReadError::bad_zz:
        return "bad ZZ input";
    }
    return "";
}

ReadError read_poly(ZZ_pX &x, std::streambuf &in) {
    if (skip_space(in) != '[')
        return ReadError::bad_vector;
    in.sbumpc();

    const Modulus m = current_modulus();
    ZZ_pX t;
    for (;;) {
        int c = skip_space(in);
        if (c == traits::eof())
            return ReadError::bad_vector;
        if (c == ']')
            break;
        const bool negative = c == '-';
        if (negative)
            c = in.snextc();
        if (!is_digit(c))
            return ReadError::bad_zz;
        const long n = t.rep.length();
        t.rep.SetLength(n + 1);
        read_digits(t.rep[n], in, negative, m);
    }
    in.sbumpc(); // the closing "]"
    t.normalize();
    swap(x, t);
    return ReadError::none;
}
