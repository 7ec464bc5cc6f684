// libFuzzer target for the modulus and polynomial readers. The first byte picks the
// modulus (small, composite, 31-bit, 63-bit, wider than a word); the rest is
// the text. Any text must give either a well-formed polynomial, read up to
// and including its "]", or one of the reader's two errors; under a
// word-size modulus, reading into words (as polygcd does) must agree. The
// whole input is also read as a modulus, against a stream's reading of a long,
// and in ordinary notation (--notation x): as an integer expression, and as a
// polynomial that must read back from what is written of it.
#include "support/membuf.h"
#include "text/notation.h"
#include "text/polytext.h"

#include <NTL/ZZ_pX.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace NTL;
using namespace polygcd;

namespace {

const std::vector<ZZ_pContext> &moduli() {
    static const std::vector<ZZ_pContext> contexts = [] {
        std::vector<ZZ_pContext> c;
        for (const char *p : {"2", "7", "6", "2147483647", "9223372036854775783",
                              "9223372036854775807", "618970019642690137449562111"})
            c.emplace_back(conv<ZZ>(p));
        return c;
    }();
    return contexts;
}

void check(bool ok) {
    if (!ok)
        std::abort();
}

// The modulus reader reads as a stream reads a long wherever one fits: the
// same value, the same bytes left; where the stream fails on a numeral too
// long for it, the value lies outside a long.
void check_modulus_reader(const char *text, std::size_t length) {
    const std::string t(text, length);
    std::istringstream stream(t);
    long expected = 0;
    const bool stream_ok = static_cast<bool>(stream >> expected);
    stream.clear();
    const std::string stream_rest(std::istreambuf_iterator<char>(stream), {});
    MemoryBuffer buf(text, length);
    ZZ p;
    const bool ok = read_modulus(p, buf);
    check(std::string(std::istreambuf_iterator<char>(&buf), {}) == stream_rest);
    if (stream_ok)
        check(ok && p == expected);
    else if (ok)
        check(NumBits(p) >= 63 && (p > 0 || p < -power2_ZZ(63)));
}

// The readers of ordinary notation: an error has a position inside the
// line (or just past it); a polynomial read is normalised and reads back
// from what is written of it, with the same variable.
void check_notation_readers(const std::string &line) {
    NotationError error;
    ZZ value;
    if (!read_integer_expression(value, line, 1, error))
        check(error.line == 1 && error.column >= 1 &&
              error.column <= static_cast<long>(line.size()) + 1 && !error.what.empty());
    ZZ_pX x;
    char variable = 0;
    if (!read_notation(x, variable, line, 2, error)) {
        check(error.line == 2 && error.column >= 1 &&
              error.column <= static_cast<long>(line.size()) + 1);
        return;
    }
    check(IsZero(x) || !IsZero(LeadCoeff(x)));
    const char written_variable = variable != 0 ? variable : 'x';
    ZZ_pX y;
    char again = written_variable;
    check(read_notation(y, again, notation_text(x, written_variable), 3, error) && y == x);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    check_modulus_reader(reinterpret_cast<const char *>(data), size);
    moduli()[data[0] % moduli().size()].restore();
    const char *text = reinterpret_cast<const char *>(data + 1);
    const std::size_t length = size - 1;
    const std::string line(text, length);
    if (line.find('\n') == std::string::npos)
        check_notation_readers(line);

    MemoryBuffer buf(text, length);
    ZZ_pX x;
    const ReadError e = read_poly(x, buf);
    const std::size_t consumed = length - static_cast<std::size_t>(buf.in_avail());
    check(consumed <= length);
    if (e != ReadError::none) {
        check(e == ReadError::bad_vector || e == ReadError::bad_zz);
        check(IsZero(x));
        if (NumBits(ZZ_p::modulus()) <= 63) {
            MemoryBuffer words_in(text, length);
            WordPoly w = {1};
            check(read_poly(w, words_in, conv<unsigned long>(ZZ_p::modulus())) == e);
            check(w == WordPoly{1}); // left as it was
        }
        return 0;
    }

    // Read up to and including "]"; normalised; coefficients in 0..p-1.
    check(consumed >= 2 && text[consumed - 1] == ']');
    check(IsZero(x) || !IsZero(LeadCoeff(x)));
    for (long i = 0; i <= deg(x); ++i)
        check(rep(x.rep[i]) >= 0 && rep(x.rep[i]) < ZZ_p::modulus());

    // What the library prints reads back as the same polynomial.
    std::ostringstream printed;
    printed << x;
    const std::string again = printed.str();
    MemoryBuffer back(again.data(), again.size());
    ZZ_pX y;
    check(read_poly(y, back) == ReadError::none && y == x);

    // Under a word-size modulus, polygcd reads into words: the same bytes
    // consumed, the same polynomial, and the writer prints what the library does.
    if (NumBits(ZZ_p::modulus()) <= 63) {
        const auto p = conv<unsigned long>(ZZ_p::modulus());
        MemoryBuffer words_in(text, length);
        WordPoly w;
        check(read_poly(w, words_in, p) == ReadError::none);
        check(words_in.in_avail() == buf.in_avail());
        check(w.empty() || w.back() != 0);
        for (std::uint64_t c : w)
            check(c < p);
        check(polygcd::text(w) == again);
    }
    return 0;
}
