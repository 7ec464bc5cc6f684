// A peer for the whole-run benchmark: polygcd's run done with FLINT, with
// fast input and output. It reads "p [c0 c1 ...] [c0 c1 ...]" with
// non-negative coefficients below p (what the benchmark feeds it) and prints
// FLINT's fast GCD and its classical Euclidean GCD, both monic, one a line.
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
        at = std::from_chars(at, end, c).ptr;
        nmod_poly_set_coeff_ui(x, i++, c);
    }
    ++at;
}

void write_poly(std::string &out, const nmod_poly_t x) {
    out += '[';
    char digits[24];
    for (slong i = 0; i < nmod_poly_length(x); ++i) {
        if (i != 0)
            out += ' ';
        out.append(digits,
                   std::to_chars(digits, digits + sizeof digits, nmod_poly_get_coeff_ui(x, i)).ptr);
    }
    out += "]\n";
}

} // namespace

int main() {
    const std::string input = read_all(stdin);
    const char *at = input.data(), *end = at + input.size();
    ulong p = 0;
    at = std::from_chars(at, end, p).ptr;
    nmod_poly_t a, b, c;
    nmod_poly_init(a, p);
    nmod_poly_init(b, p);
    nmod_poly_init(c, p);
    read_list(at, end, a);
    read_list(at, end, b);

    std::string out;
    nmod_poly_gcd(c, a, b);
    write_poly(out, c);
    nmod_poly_gcd_euclidean(c, a, b);
    write_poly(out, c);
    std::fwrite(out.data(), 1, out.size(), stdout);
    nmod_poly_clear(a);
    nmod_poly_clear(b);
    nmod_poly_clear(c);
    return 0;
}
