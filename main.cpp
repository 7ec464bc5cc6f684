// polygcd: reads a modulus p and two polynomials over the integers modulo p
// from standard input and prints their greatest common divisor twice: first
// the library's monic GCD, then the unnormalised result of euklid.
#include "euklid.h"
#include "failure.h"
#include "kernel.h"
#include "library_gcd.h"
#include "polytext.h"
#include "wordpoly.h"

#include <NTL/ZZ_p.h>

#include <cstdint>
#include <iostream>

using namespace NTL;
using namespace polygcd;

namespace {

void read_or_fail(WordPoly &x, std::streambuf &in, std::uint64_t p) {
    const ReadError e = read_poly(x, in, p);
    if (e != ReadError::none)
        fail(message(e));
}

void print_or_fail(const WordPoly &x) {
    write(std::cout, x);
    std::cout << '\n' << std::flush;
    if (!std::cout)
        fail("error writing standard output");
}

} // namespace

int main() {
    install_error_handler();
    current_kernel(); // a POLYGCD_KERNEL this processor cannot run ends the run here
    // A buffered standard input, read by the polynomial reader in place.
    std::ios::sync_with_stdio(false);
    try {
        WordPoly a, b, c;
        long p;

        if (!(std::cin >> p))
            fail("bad modulus input");
        // The library checks the modulus, and holds it for a composite p.
        ZZ_p::init(to_ZZ(p));
        const auto q = static_cast<std::uint64_t>(p);

        std::streambuf &in = *std::cin.rdbuf();
        read_or_fail(a, in, q);
        read_or_fail(b, in, q);

        c = library_gcd(a, b, q);
        print_or_fail(c);
        c = euklid(a, b, q);
        print_or_fail(c);
    } catch (...) {
        fail_current_exception();
    }
    return 0;
}
