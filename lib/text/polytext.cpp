#include "text/polytext.h"
#include "modulus/path.h"
#include "word/wordmod.h"

#include <gmp.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

using namespace NTL;

namespace polygcd {

bool is_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

namespace {

using traits = std::streambuf::traits_type;

bool is_digit(int c) { return c >= '0' && c <= '9'; }

int skip_space(std::streambuf &in) {
    int c = in.sgetc();
    while (is_space(c))
        c = in.snextc();
    return c;
}

// Digits are taken in chunks of up to 18, which fit a 64-bit word, and folded
// into the residue r = (r * 10^k + chunk) mod p one chunk at a time, so a
// numeral of any length costs time linear in its digits.
constexpr int chunk_digits = 18;

constexpr std::uint64_t pow10(int k) { return k == 0 ? 1 : 10 * pow10(k - 1); }

// Reads up to chunk_digits digits; k is set to how many were read.
std::uint64_t read_chunk(std::streambuf &in, int &k) {
    std::uint64_t chunk = 0;
    int d = in.sgetc();
    for (k = 0; k < chunk_digits && is_digit(d); ++k, d = in.snextc())
        chunk = chunk * 10 + static_cast<std::uint64_t>(d - '0');
    return chunk;
}

// The residue of the numeral at in modulo a p below 2^64, where every product
// stays below 2^128. The first digit is known to be there.
std::uint64_t read_residue(std::streambuf &in, bool negative, std::uint64_t p) {
    int k = 0;
    std::uint64_t r = read_chunk(in, k) % p;
    while (is_digit(in.sgetc())) {
        const std::uint64_t chunk = read_chunk(in, k);
        r = static_cast<std::uint64_t>((static_cast<uint128>(r) * pow10(k) + chunk) % p);
    }
    return negative && r != 0 ? p - r : r;
}

// x = the decimal numeral digits, by GMP's conversion, which is
// subquadratic; its limbs go to the library's integer as bytes.
void numeral_to_ZZ(ZZ &x, const std::string &digits) {
    mpz_t z;
    mpz_init_set_str(z, digits.c_str(), 10);
    std::vector<unsigned char> bytes((mpz_sizeinbase(z, 2) + 7) / 8);
    std::size_t count = 0;
    mpz_export(bytes.data(), &count, -1, 1, 0, 0, z);
    mpz_clear(z);
    ZZFromBytes(x, bytes.data(), static_cast<long>(count));
}

// Past this many digits a coefficient is converted whole and reduced once:
// folded in chunk by chunk, each chunk would cost a product and a remainder
// as wide as p, quadratic in all when p and the coefficient are both long.
constexpr std::size_t long_numeral = 1000;

// The same for a larger p, through the library's integers.
void read_residue(ZZ &r, std::streambuf &in, bool negative, const ZZ &p) {
    thread_local std::string digits;
    digits.clear();
    for (int c = in.sgetc(); is_digit(c); c = in.snextc())
        digits += static_cast<char>(c);
    if (digits.size() > long_numeral) {
        numeral_to_ZZ(r, digits);
        if (r >= p)
            rem(r, r, p);
    } else {
        clear(r);
        ZZ chunk;
        for (std::size_t at = 0; at < digits.size(); at += chunk_digits) {
            const std::size_t k = std::min<std::size_t>(chunk_digits, digits.size() - at);
            std::uint64_t value = 0;
            for (std::size_t i = at; i < at + k; ++i)
                value = value * 10 + static_cast<std::uint64_t>(digits[i] - '0');
            conv(chunk, static_cast<unsigned long>(value));
            mul(r, r, static_cast<unsigned long>(pow10(static_cast<int>(k))));
            add(r, r, chunk);
            rem(r, r, p);
        }
    }
    if (negative && !IsZero(r))
        sub(r, p, r);
}

} // namespace

bool read_modulus(ZZ &p, std::streambuf &in) {
    int c = skip_space(in);
    const bool negative = c == '-';
    if (c == '-' || c == '+')
        c = in.snextc();
    std::string digits;
    for (; is_digit(c); c = in.snextc())
        digits += static_cast<char>(c);
    if (digits.empty())
        return false;
    if (digits.size() <= 18)
        conv(p, static_cast<long>(std::stoll(digits)));
    else
        numeral_to_ZZ(p, digits);
    if (negative)
        NTL::negate(p, p);
    return true;
}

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

namespace {

// The bracketed list at in: "[", coefficients, "]". For each coefficient it
// calls read_one(negative) with in at the coefficient's first digit.
template <class ReadOne> ReadError read_list(std::streambuf &in, ReadOne read_one) {
    if (skip_space(in) != '[')
        return ReadError::bad_vector;
    in.sbumpc();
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
        read_one(negative);
    }
    in.sbumpc(); // the closing "]"
    return ReadError::none;
}

} // namespace

// The room for coefficients read_poly keeps between polynomials.
constexpr std::size_t kept_room = 4096;

ReadError read_poly(WordPoly &x, std::streambuf &in, std::uint64_t p) {
    // Residues are gathered in a vector of their own, so that x is left as
    // it was on error, and then copied at their size. The vector is kept
    // for the next short polynomial, which then costs one allocation (a run
    // of many problems reads millions); a long one's room is given back.
    thread_local WordPoly gathered;
    gathered.clear();
    const ReadError e =
        read_list(in, [&](bool negative) { gathered.push_back(read_residue(in, negative, p)); });
    if (e == ReadError::none) {
        normalize(gathered);
        x.assign(gathered.begin(), gathered.end());
    }
    if (gathered.capacity() > kept_room)
        WordPoly().swap(gathered);
    return e;
}

ReadError read_poly(ZZ_pX &x, std::streambuf &in) {
    const ZZ &p = ZZ_p::modulus();
    if (residues_for(p) == Residues::words) {
        WordPoly words;
        const ReadError e = read_poly(words, in, NTL::conv<unsigned long>(p));
        if (e == ReadError::none)
            conv(x, words);
        return e;
    }

    // Residues are gathered first and stored once, into a polynomial sized
    // once, rather than grown a coefficient at a time.
    std::vector<ZZ> residues;
    const ReadError e = read_list(in, [&](bool negative) {
        residues.emplace_back();
        read_residue(residues.back(), in, negative, p);
    });
    if (e != ReadError::none)
        return e;
    ZZ_pX t;
    t.rep.SetLength(static_cast<long>(residues.size()));
    // The residues are reduced already, so they go into the coefficients as
    // they are, through LoopHole, a back door into a ZZ_p that NTL declares
    // but its manual does not document.
    for (long i = 0; i < t.rep.length(); ++i)
        swap(t.rep[i].LoopHole(), residues[static_cast<std::size_t>(i)]);
    t.normalize();
    swap(x, t);
    return ReadError::none;
}

namespace {

// x's text form; with a centered p, each coefficient above p/2 as its
// difference from p, negative.
void write_words(std::ostream &out, const WordPoly &x, std::uint64_t centered_p) {
    // A coefficient takes at most 19 digits, its sign and a blank.
    constexpr std::size_t size = 1 << 16, room = 22;
    char buffer[size];
    char *p = buffer;
    *p++ = '[';
    const std::uint64_t half = centered_p / 2;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (p + room > buffer + size) {
            out.write(buffer, p - buffer);
            p = buffer;
        }
        if (i != 0)
            *p++ = ' ';
        std::uint64_t c = x[i];
        if (centered_p != 0 && c > half) {
            *p++ = '-';
            c = centered_p - c;
        }
        p = std::to_chars(p, p + room, c).ptr;
    }
    *p++ = ']';
    out.write(buffer, p - buffer);
}

} // namespace

void write(std::ostream &out, const WordPoly &x) { write_words(out, x, 0); }

void write(std::ostream &out, const ZZ_pX &x) { out << x; }

void write_centered(std::ostream &out, const WordPoly &x, std::uint64_t p) {
    write_words(out, x, p);
}

void write_centered(std::ostream &out, const ZZ_pX &x) {
    const ZZ &p = ZZ_p::modulus(), half = p / 2;
    ZZ c;
    out << '[';
    for (long i = 0; i <= deg(x); ++i) {
        if (i != 0)
            out << ' ';
        c = rep(x.rep[i]);
        if (c > half)
            c -= p;
        out << c;
    }
    out << ']';
}

std::string text(const WordPoly &x) {
    std::ostringstream s;
    write(s, x);
    return s.str();
}

} // namespace polygcd
