// A peer for the whole-run benchmark: polygcd's run done with FLINT, with
// fast input and output. It reads "p [c0 c1 ...] [c0 c1 ...]" with
// non-negative coefficients below p (what the benchmark feeds it) and prints
// FLINT's fast GCD and its classical Euclidean GCD, both monic, one a line:
// on word-size polynomials (nmod_poly) for p below 2^64, on big-integer ones
// (fmpz_mod_poly) above. With --xgcd, the classical extended Euclid's G, S
// and T in place of the second line, S A + T B = G, as polygcd --bezout
// writes its cofactors. With --batch, problems one after another to the end
// of the input, on word-size moduli, each answered with both lines as above
// (the modulus set again only when it changes), as polygcd --batch does.
#include <flint/fmpz_mod_poly.h>
#include <flint/nmod_poly.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string read_all(std::FILE *in) {
    std::string s;
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        s.append(buffer, n);
    return s;
}

// Moves the caller's cursor past the closing bracket, so a second call picks up the next list.
// Coefficients come lowest degree first: "[3 0 1]" becomes x^2 + 3, and "[]" sets nothing, which
// leaves a freshly initialised x zero.
void read_list(const char *&at, const char *end, nmod_poly_t x) {
    while (at < end && *at != '[')
        ++at;
    ++at;
    slong i = 0;
    for (;;) {
        while (at < end && *at == ' ')
            ++at;
        if (at >= end || *at == ']')
            break;
        ulong c = 0;
        // from_chars stops at the first non-digit and returns its place, which becomes the cursor;
        // the text needs no copy and no terminator.
        at = std::from_chars(at, end, c).ptr;
        nmod_poly_set_coeff_ui(x, i++, c);
    }
    ++at;
}

void write_poly(std::string &out, const nmod_poly_t x) {
    out += '[';
    char digits[24];
    // The length is the degree plus one, so the zero polynomial prints as "[]".
    for (slong i = 0; i < nmod_poly_length(x); ++i) {
        if (i != 0)
            out += ' ';
        // A 64-bit value has at most 20 digits, so 24 characters suffice. to_chars writes no
        // terminator; its end pointer bounds the append.
        out.append(digits,
                   std::to_chars(digits, digits + sizeof digits, nmod_poly_get_coeff_ui(x, i)).ptr);
    }
    out += "]\n";
}

// The same for a modulus wider than a word.
std::string numeral(const char *&at, const char *end) {
    // A closing bracket stops the skip without being consumed, so an empty result tells read_list
    // that its list has ended.
    while (at < end && (*at < '0' || *at > '9') && *at != ']')
        ++at;
    const char *start = at;
    while (at < end && *at >= '0' && *at <= '9')
        ++at;
    return std::string(start, at);
}

void read_list(const char *&at, const char *end, fmpz_mod_poly_t x, const fmpz_mod_ctx_t ctx) {
    while (at < end && *at != '[')
        ++at;
    ++at;
    fmpz_t c;
    fmpz_init(c);
    for (slong i = 0;; ++i) {
        const std::string digits = numeral(at, end);
        if (digits.empty())
            break;
        // fmpz_set_str wants a terminated string, hence the copy that numeral returns.
        fmpz_set_str(c, digits.c_str(), 10);
        fmpz_mod_poly_set_coeff_fmpz(x, i, c, ctx);
    }
    fmpz_clear(c);
    ++at;
}

void write_poly(std::string &out, const fmpz_mod_poly_t x, const fmpz_mod_ctx_t ctx) {
    out += '[';
    fmpz_t c;
    fmpz_init(c);
    for (slong i = 0; i < fmpz_mod_poly_length(x, ctx); ++i) {
        if (i != 0)
            out += ' ';
        fmpz_mod_poly_get_coeff_fmpz(c, x, i, ctx);
        // Given nullptr, FLINT allocates the string itself, so it must go back through flint_free.
        char *digits = fmpz_get_str(nullptr, 10, c);
        out += digits;
        flint_free(digits);
    }
    fmpz_clear(c);
    out += "]\n";
}

int run_wide(const std::string &modulus, const char *at, const char *end, bool xgcd) {
    fmpz_t p;
    fmpz_init(p);
    fmpz_set_str(p, modulus.c_str(), 10);
    fmpz_mod_ctx_t ctx;
    fmpz_mod_ctx_init(ctx, p);
    fmpz_mod_poly_t a, b, c;
    fmpz_mod_poly_init(a, ctx);
    fmpz_mod_poly_init(b, ctx);
    fmpz_mod_poly_init(c, ctx);
    read_list(at, end, a, ctx);
    read_list(at, end, b, ctx);
    std::string out;
    fmpz_mod_poly_gcd(c, a, b, ctx);
    write_poly(out, c, ctx);
    if (xgcd) {
        fmpz_mod_poly_t s, t;
        fmpz_mod_poly_init(s, ctx);
        fmpz_mod_poly_init(t, ctx);
        fmpz_mod_poly_xgcd_euclidean(c, s, t, a, b, ctx);
        write_poly(out, c, ctx);
        write_poly(out, s, ctx);
        write_poly(out, t, ctx);
        fmpz_mod_poly_clear(s, ctx);
        fmpz_mod_poly_clear(t, ctx);
    } else {
        fmpz_mod_poly_gcd_euclidean(c, a, b, ctx);
        write_poly(out, c, ctx);
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    fmpz_mod_poly_clear(a, ctx);
    fmpz_mod_poly_clear(b, ctx);
    fmpz_mod_poly_clear(c, ctx);
    fmpz_mod_ctx_clear(ctx);
    fmpz_clear(p);
    return 0;
}

} // namespace

// --batch: "p [a] [b]" after "p [a] [b]".
int run_batch(const char *at, const char *end) {
    ulong p = 0;
    nmod_poly_t a, b, c;
    std::string out;
    bool started = false;
    for (;;) {
        while (at < end && (*at < '0' || *at > '9'))
            ++at;
        if (at >= end)
            break;
        ulong q = 0;
        at = std::from_chars(at, end, q).ptr;
        if (!started || q != p) {
            if (started)
                for (nmod_poly_struct *x : {a, b, c})
                    nmod_poly_clear(x);
            p = q;
            for (nmod_poly_struct *x : {a, b, c})
                nmod_poly_init(x, p);
            started = true;
        }
        nmod_poly_zero(a);
        nmod_poly_zero(b);
        read_list(at, end, a);
        read_list(at, end, b);
        nmod_poly_gcd(c, a, b);
        write_poly(out, c);
        nmod_poly_gcd_euclidean(c, a, b);
        write_poly(out, c);
        if (out.size() > (1 << 16)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (started)
        for (nmod_poly_struct *x : {a, b, c})
            nmod_poly_clear(x);
    return 0;
}

int main(int argc, char **argv) {
    const bool xgcd = argc > 1 && std::string(argv[1]) == "--xgcd";
    if (argc > 1 && std::string(argv[1]) == "--batch") {
        const std::string input = read_all(stdin);
        return run_batch(input.data(), input.data() + input.size());
    }
    const std::string input = read_all(stdin);
    const char *at = input.data(), *end = at + input.size();
    const std::string modulus = numeral(at, end);
    if (modulus.size() > 20 || (modulus.size() == 20 && modulus > "18446744073709551615"))
        return run_wide(modulus, at, end, xgcd);
    ulong p = 0;
    std::from_chars(modulus.data(), modulus.data() + modulus.size(), p);
    nmod_poly_t a, b, c;
    nmod_poly_init(a, p);
    nmod_poly_init(b, p);
    nmod_poly_init(c, p);
    read_list(at, end, a);
    read_list(at, end, b);

    std::string out;
    nmod_poly_gcd(c, a, b);
    write_poly(out, c);
    if (xgcd) {
        nmod_poly_t s, t;
        nmod_poly_init(s, p);
        nmod_poly_init(t, p);
        nmod_poly_xgcd_euclidean(c, s, t, a, b);
        write_poly(out, c);
        write_poly(out, s);
        write_poly(out, t);
        nmod_poly_clear(s);
        nmod_poly_clear(t);
    } else {
        nmod_poly_gcd_euclidean(c, a, b);
        write_poly(out, c);
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    nmod_poly_clear(a);
    nmod_poly_clear(b);
    nmod_poly_clear(c);
    return 0;
}
