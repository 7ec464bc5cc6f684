// polygcd: reads a modulus p and two polynomials over the integers modulo p
// from standard input (or a file) and prints their greatest common divisor
// twice: first the library's monic GCD, then the unnormalised result of
// euklid.
#include "euklid/euklid.h"
#include "process/failure.h"
#include "process/fdbuf.h"
#include "kernels/kernel.h"
#include "compare/library_gcd.h"
#include "text/polytext.h"
#include "process/progress.h"
#include "process/team.h"
#include "euklid/multiword_euklid.h"
#include "word/wordpoly.h"

#include <NTL/ZZ_p.h>
#include <NTL/version.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

using namespace NTL;
using namespace polygcd;

namespace {

constexpr const char *usage = R"(usage: polygcd [--threads N] [FILE]

Reads a modulus p and two polynomials modulo p from FILE, or from standard
input when FILE is - or absent, and prints their greatest common divisor
twice: NTL's monic GCD, then the unnormalised result of the Euclidean
algorithm.

  input    p [c0 c1 ... cn] [c0 c1 ... cn]   (coefficients from degree 0 up;
           p any integer from 2 up)
  example  echo '7 [1 2 1] [1 1]' | polygcd

  --threads N  use at most N threads, 1 to 256 (1: one computation after
               the other); by default the processors this process may run on
  --help       show this help
  --version    show the version, the NTL version and the euklid kernel

POLYGCD_KERNEL=scalar|avx512|ifma forces a kernel for euklid.
)";

// Help and version go to standard output, which must take them.
[[noreturn]] void print_and_exit(const std::string &text) {
    std::cout << text;
    flush_or_fail(std::cout);
    std::exit(0);
}

// The kernel of euklid for a 31-bit modulus, and the one for a 63-bit
// modulus when it is another.
std::string kernel_names() {
    const Kernel &narrow = kernel_for_modulus(std::uint64_t{1} << 30);
    const Kernel &wide = kernel_for_modulus(std::uint64_t{1} << 62);
    if (&narrow == &wide)
        return narrow.name;
    return std::string(narrow.name) + " (31-bit moduli), " + wide.name + " (63-bit moduli)";
}

// Bad arguments end the run with one line and status 2, as command-line tools do.
[[noreturn]] void bad_argument(const std::string &msg) { usage_error("polygcd", msg); }

// What the arguments ask for: the input, a file or standard input for none
// or "-", and how many threads the run may use.
struct Input {
    int fd = 0;
    std::string name = "standard input";
    unsigned threads = 1;
};

// More threads than this would only queue for the cores.
constexpr unsigned long max_threads = 256;

unsigned parse_threads(const std::string &text) {
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    const unsigned long n = digits && text.size() <= 9 ? std::stoul(text) : 0;
    if (n < 1)
        bad_argument("--threads needs a whole number of at least 1: '" + text + "'");
    if (n > max_threads)
        bad_argument("--threads must be at most " + std::to_string(max_threads) + ": " + text);
    return static_cast<unsigned>(n);
}

Input input_from_arguments(int argc, char **argv) {
    Input input;
    input.threads = std::min<unsigned>(available_processors(), max_threads);
    std::vector<std::string> operands;
    bool options_done = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!options_done && arg == "--") {
            options_done = true;
        } else if (!options_done && arg == "--threads") {
            if (i + 1 == argc)
                bad_argument("--threads needs a value");
            input.threads = parse_threads(argv[++i]);
        } else if (!options_done && (arg == "--help" || arg == "-h")) {
            print_and_exit(usage);
        } else if (!options_done && arg == "--version") {
            print_and_exit(std::string("polygcd ") + POLYGCD_VERSION + "\nNTL " + NTL_VERSION +
                           ", euklid kernel " + kernel_names() + "\n");
        } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
            bad_argument("unknown option " + arg + " (see --help)");
        } else {
            operands.push_back(arg);
        }
    }
    if (operands.size() > 1)
        bad_argument("expected at most one FILE; got " + std::to_string(operands.size()));
    if (operands.empty() || operands[0] == "-")
        return input;
    input.name = operands[0];
    input.fd = open(input.name.c_str(), O_RDONLY | O_CLOEXEC);
    if (input.fd < 0)
        fail(printable_text("cannot open " + input.name + ": " + std::strerror(errno)).c_str());
    return input;
}

// A read error is reported as such, not as the malformed or short input it
// leaves behind.
void fail_reading(const FdReadBuffer &in, const std::string &name, const char *msg) {
    if (in.error() != 0)
        fail(printable_text("error reading " + name + ": " + std::strerror(in.error())).c_str());
    fail(msg);
}

void read_or_fail(WordPoly &x, FdReadBuffer &in, const std::string &name, std::uint64_t p) {
    const ReadError e = read_poly(x, in, p);
    if (e != ReadError::none)
        fail_reading(in, name, message(e));
}

// A status line while euklid runs for more than a second (progress_delay(),
// on a terminal): how far the divisor's degree has come down.
EuklidStep euklid_progress() {
    const auto start = std::chrono::steady_clock::now();
    const std::chrono::duration<double> delay(progress_delay());
    return [start, delay](long degree, long first_degree) {
        if (std::chrono::steady_clock::now() - start < delay)
            return;
        show_progress("euklid: degree " + std::to_string(degree) + " of " +
                      std::to_string(first_degree));
    };
}

template <class Poly> void print_or_fail(const Poly &x) {
    clear_progress();
    write(std::cout, x);
    std::cout << '\n';
    flush_or_fail(std::cout);
}

void read_or_fail(ZZ_pX &x, FdReadBuffer &in, const std::string &name) {
    const ReadError e = read_poly(x, in);
    if (e != ReadError::none)
        fail_reading(in, name, message(e));
}

// Both lines at once: euklid(e), which returns false where a divisor's
// leading coefficient has no inverse, on a thread of its own, while
// library() gives the first line here; then after_first_line() (this thread
// may help euklid). Output and errors come in the sequential order: a
// failing library GCD ends the run before euklid's result or error can
// show, and euklid's failure, or an exception of its thread, is reported
// after the first line.
template <class Poly, class Library, class Euklid, class After>
void both_at_once(Library library, Euklid euklid_into, After after_first_line) {
    Poly e;
    bool ok = true;
    std::exception_ptr failure;
    std::thread euklid_thread([&] {
        try {
            ok = euklid_into(e);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    print_or_fail(library());
    after_first_line();
    euklid_thread.join();
    if (failure)
        std::rethrow_exception(failure);
    if (!ok)
        fail("ZZ_p: division by non-invertible element");
    print_or_fail(e);
}

// Below 2^63 every residue is a word: the input is read into words, the
// library's GCD runs on its word-size polynomials for a prime below 2^60,
// and euklid on the word kernels. With more than one thread, euklid has a
// team that shares its longer rows, which this thread joins once the first
// line is out.
void compare_on_words(FdReadBuffer &in, const std::string &name, std::uint64_t p,
                      unsigned threads) {
    WordPoly a, b, c;
    read_or_fail(a, in, name, p);
    read_or_fail(b, in, name, p);
    if (threads == 1) {
        c = library_gcd(a, b, p);
        print_or_fail(c);
        c = euklid(a, b, p, euklid_progress());
        print_or_fail(c);
        return;
    }
    // The library takes its copies first; the words then go to euklid.
    LibraryPair pair = library_pair(a, b, p);
    Team team(threads - 2);
    // The team lets its joined thread go however euklid ends.
    const auto euklid_with_team = [&](WordPoly &e) {
        struct Dismiss {
            Team &team;
            ~Dismiss() { team.dismiss(); }
        } dismiss{team};
        return euklid(e, std::move(a), std::move(b), p, kernel_for_modulus(p), euklid_progress(),
                      &team);
    };
    both_at_once<WordPoly>([&] { return library_gcd(std::move(pair)); }, euklid_with_team,
                           [&] { team.join(); });
}

// A wider modulus: the library's polynomials, its GCD on them, and euklid on
// multi-word residues (wide_euklid.h). With more than one thread the two
// run at once, as on words; the thread of euklid takes the library's
// modulus with it (it is per thread). A modulus the multi-word loop does
// not serve runs the library's own loop, whose errors end the run where
// they arise, so it keeps the sequential order.
void compare_wide(FdReadBuffer &in, const std::string &name, unsigned threads) {
    ZZ_pX a, b, c;
    read_or_fail(a, in, name);
    read_or_fail(b, in, name);
    if (threads == 1 || !wide_serves(ZZ_p::modulus())) {
        GCD(c, a, b);
        print_or_fail(c);
        c = euklid(a, b, euklid_progress());
        print_or_fail(c);
        return;
    }
    ZZ_pContext modulus;
    modulus.save();
    both_at_once<ZZ_pX>([&] { return GCD(a, b); },
                        [&](ZZ_pX &e) {
                            modulus.restore();
                            return wide_euklid(e, a, b, euklid_progress());
                        },
                        [] {});
}

} // namespace

int main(int argc, char **argv) {
    install_error_handler();
    const Input source = input_from_arguments(argc, argv);
    current_kernel(); // a POLYGCD_KERNEL this processor cannot run ends the run here
    // Past a file-size limit a write fails, and is reported, rather than
    // killing the process unannounced. A closed pipe still ends it by
    // SIGPIPE, silently, as it does any filter.
    std::signal(SIGXFSZ, SIG_IGN);
    std::ios::sync_with_stdio(false);
    try {
        // The input, buffered and read by the readers in place.
        FdReadBuffer in(source.fd);
        ZZ p;
        if (!read_modulus(p, in))
            fail_reading(in, source.name, "bad modulus input");
        // The library checks the modulus, and holds it for a composite p.
        ZZ_p::init(p);
        if (NumBits(p) <= 63)
            compare_on_words(in, source.name, NTL::conv<unsigned long>(p), source.threads);
        else
            compare_wide(in, source.name, source.threads);
    } catch (...) {
        fail_current_exception();
    }
    return 0;
}
