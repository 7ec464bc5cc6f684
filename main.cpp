// polygcd: reads a modulus p and two polynomials over the integers modulo p
// from standard input and prints their greatest common divisor twice: first
// the library's monic GCD, then the unnormalised result of euklid.
#include "euklid.h"
#include "fdbuf.h"
#include "failure.h"
#include "kernel.h"
#include "library_gcd.h"
#include "polytext.h"
#include "wordpoly.h"

#include <NTL/ZZ_p.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>

using namespace NTL;
using namespace polygcd;

namespace {

// A read error is reported as such, not as the malformed or short input it
// leaves behind.
void fail_reading(const FdReadBuffer &in, const char *msg) {
    if (in.error() != 0)
        fail((std::string("error reading standard input: ") + std::strerror(in.error())).c_str());
    fail(msg);
}

void read_or_fail(WordPoly &x, FdReadBuffer &in, std::uint64_t p) {
    const ReadError e = read_poly(x, in, p);
    if (e != ReadError::none)
        fail_reading(in, message(e));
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
    // Past a file-size limit a write fails, and is reported, rather than
    // killing the process unannounced. A closed pipe still ends it by
    // SIGPIPE, silently, as it does any filter.
    std::signal(SIGXFSZ, SIG_IGN);
    std::ios::sync_with_stdio(false);
    try {
        WordPoly a, b, c;
        long p;

        // Standard input, buffered and read by the polynomial reader in place.
        FdReadBuffer in(0);
        std::istream input(&in);
        if (!(input >> p))
            fail_reading(in, "bad modulus input");
        // The library checks the modulus, and holds it for a composite p.
        ZZ_p::init(to_ZZ(p));
        const auto q = static_cast<std::uint64_t>(p);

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
