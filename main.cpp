// polygcd: reads a modulus p and two polynomials over the integers modulo p
// from standard input and prints their greatest common divisor twice: first
// the library's monic GCD, then the unnormalised result of euklid.
#include "euklid.h"
#include "failure.h"
#include "polytext.h"

#include <NTL/ZZ_pX.h>

#include <iostream>

using namespace NTL;
using namespace polygcd;

namespace {

void read_or_fail(ZZ_pX &x, std::streambuf &in) {
    const ReadError e = read_poly(x, in);
    if (e != ReadError::none)
        fail(message(e));
}

void print_or_fail(const ZZ_pX &x) {
    std::cout << x << '\n' << std::flush;
    if (!std::cout)
        fail("error writing standard output");
}

} // namespace

int main() {
    install_error_handler();
    // A buffered standard input, read by the polynomial reader in place.
    std::ios::sync_with_stdio(false);
    try {
        ZZ_pX a, b, c;
        long p;

        if (!(std::cin >> p))
            fail("bad modulus input");
        ZZ_p::init(to_ZZ(p));

        std::streambuf &in = *std::cin.rdbuf();
        read_or_fail(a, in);
        read_or_fail(b, in);

        c = GCD(a, b);
        print_or_fail(c);
        c = euklid(a, b);
        print_or_fail(c);
    } catch (...) {
        fail_current_exception();
    }
    return 0;
}
