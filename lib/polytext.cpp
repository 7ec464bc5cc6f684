#include "polytext.h"

#include <cstdint>
#include <vector>

using namespace NTL;

namespace polygcd {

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

__extension__ typedef unsigned __int128 uint128;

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

// The same for a larger p, through the library's integers.
void read_residue(ZZ &r, std::streambuf &in, bool negative, const ZZ &p) {
    clear(r);
    ZZ chunk;
    while (is_digit(in.sgetc())) {
        int k = 0;
        conv(chunk, static_cast<unsigned long>(read_chunk(in, k)));
        mul(r, r, static_cast<unsigned long>(pow10(k)));
        add(r, r, chunk);
        rem(r, r, p);
    }
    if (negative && !IsZero(r))
        sub(r, p, r);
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

    const ZZ &p = ZZ_p::modulus();
    const bool word_sized = NumBits(p) <= 64;
    const std::uint64_t word_p = word_sized ? conv<unsigned long>(p) : 0;

    // Residues are gathered first and stored once: growing the polynomial
    // one coefficient at a time costs several times more.
    std::vector<std::uint64_t> words;
    std::vector<ZZ> wide;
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
        if (word_sized) {
            words.push_back(read_residue(in, negative, word_p));
        } else {
            wide.emplace_back();
            read_residue(wide.back(), in, negative, p);
        }
    }
    in.sbumpc(); // the closing "]"

    // The residues are already reduced, so they go into the coefficients as
    // they are.
    ZZ_pX t;
    t.rep.SetLength(static_cast<long>(word_sized ? words.size() : wide.size()));
    for (long i = 0; i < t.rep.length(); ++i) {
        if (word_sized)
            conv(t.rep[i].LoopHole(), static_cast<unsigned long>(words[i]));
        else
            swap(t.rep[i].LoopHole(), wide[i]);
    }
    t.normalize();
    swap(x, t);
    return ReadError::none;
}

} // namespace polygcd
