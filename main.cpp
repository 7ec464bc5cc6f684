// polygcd: reads a modulus p and two polynomials over the integers modulo p
// from standard input (or a file) and prints their greatest common divisor
// twice: first the library's monic GCD, then the unnormalised result of
// euklid.
#include "compare/compare.h"
#include "compare/library_gcd.h"
#include "euklid/euklid.h"
#include "euklid/steps.h"
#include "process/cli.h"
#include "process/failure.h"
#include "process/fdbuf.h"
#include "process/progress.h"
#include "process/team.h"
#include "text/notation.h"
#include "text/polytext.h"
#include "word/wordpoly.h"

#include <NTL/ZZ_p.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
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
  --notation x, -x
               the input and output as people write polynomials: three
               lines, p (an integer or an expression such as 2^127 - 1),
               then f and g (such as x^4 - 1 and 3*x^2 + 2x + 1); the
               results highest degree first, x^2 + 3*x + 7
  --steps      after the two lines, show euklid's divisions, one identity
               a line (dividend = quotient * divisor + remainder), each
               starting with "# ", and how the two lines relate; the output
               grows with the square of the degree
  --help       show this help
  --version    show the version, the NTL version and the euklid kernels

POLYGCD_KERNEL=scalar|avx2|avx512|ifma|adx|neon forces a kernel for euklid
(adx: for moduli wider than a word only; neon: on arm64).
)";

// The kernels of euklid at two widths, "a (narrower), b (wider)", or "a" when
// they are one.
std::string two_kernels(const char *narrower, const char *narrow_width, const char *wider,
                        const char *wide_width) {
    if (std::strcmp(narrower, wider) == 0)
        return narrower;
    return std::string(narrower) + " (" + narrow_width + "-bit moduli), " + wider + " (" +
           wide_width + "-bit moduli)";
}

// The kernel of euklid for a 31-bit modulus, the one for a 63-bit modulus
// when it is another, and the ones for moduli wider than a word, at 127 and
// 1024 bits.
std::string kernel_names() {
    const std::string words = two_kernels(euklid_path(power2_ZZ(30)).kernel, "31",
                                          euklid_path(power2_ZZ(62)).kernel, "63");
    const char *multiword = euklid_path(power2_ZZ(127) - 1).kernel;
    const char *widest = euklid_path(power2_ZZ(1023) + 1).kernel;
    const std::string wide = std::strcmp(multiword, widest) == 0
                                 ? std::string(multiword) + " (wider moduli)"
                                 : two_kernels(multiword, "127", widest, "1024");
    return words + ", " + wide;
}

// What the arguments ask for: the input, a file or standard input for none
// or "-", and how many threads the run may use.
struct Input {
    int fd = 0;
    std::string name = "standard input";
    unsigned threads = 1;
    bool steps = false;    // --steps
    bool notation = false; // --notation x
};

// More threads than this would only queue for the cores.
constexpr long max_threads = 256;

Input input_from_arguments(int argc, char **argv) {
    Input input;
    input.threads = std::min<unsigned>(available_processors(), max_threads);
    CommandLine line{"polygcd",
                     usage,
                     [] { return version_text("polygcd", ", euklid kernel " + kernel_names()); },
                     {}};
    line.options.push_back(
        {"--threads", true, [&](const std::string &text) {
             long n = 0;
             const NumberError e = parse_whole_number(n, text, false);
             if (e == NumberError::not_a_number || (e == NumberError::none && n < 1))
                 bad_argument(line, "--threads needs a whole number of at least 1: '" + text + "'");
             if (e == NumberError::out_of_range || n > max_threads)
                 bad_argument(line, "--threads must be at most " + std::to_string(max_threads) +
                                        ": " + text);
             input.threads = static_cast<unsigned>(n);
         }});
    line.options.push_back({"--steps", false, [&](const std::string &) { input.steps = true; }});
    line.options.push_back({"--notation", true, [&](const std::string &text) {
                                if (text != "x" && text != "brackets")
                                    bad_argument(line, "--notation must be x or brackets: '" +
                                                           text + "'");
                                input.notation = text == "x";
                            }});
    line.options.push_back({"-x", false, [&](const std::string &) { input.notation = true; }});
    const std::vector<std::string> operands = parse_command_line(line, argc, argv);
    // More threads than processors to run them would only wait for each
    // other: --threads N is at most N.
    input.threads = std::min(input.threads, available_processors());
    if (operands.size() > 1)
        bad_argument(line, "expected at most one FILE; got " + std::to_string(operands.size()));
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

// The variable of --notation x, or 0 for the bracketed form.
char notation_variable = 0;

void write_line(const WordPoly &x) {
    if (notation_variable != 0)
        write_notation(std::cout, to_ZZ_pX(x), notation_variable);
    else
        write(std::cout, x);
}
void write_line(const ZZ_pX &x) {
    if (notation_variable != 0)
        write_notation(std::cout, x, notation_variable);
    else
        write(std::cout, x);
}

// A result line, with the status line erased before it and never drawn
// while it is being written.
template <class Poly> void print_or_fail(const Poly &x) {
    without_progress([&] {
        write_line(x);
        std::cout << '\n';
        flush_or_fail(std::cout);
    });
}

void read_or_fail(ZZ_pX &x, FdReadBuffer &in, const std::string &name) {
    const ReadError e = read_poly(x, in);
    if (e != ReadError::none)
        fail_reading(in, name, message(e));
}

// --steps: the two lines as without it, one after the other, then euklid's
// divisions (euklid/steps.h) from a and b, the inputs as the library holds
// them. Where euklid meets a leading coefficient without inverse, its line is
// not written: the divisions up to it are, and then the error ends the run.
template <class Poly>
void compare_showing_steps(const std::function<Poly()> &library,
                           const std::function<bool(Poly &)> &try_euklid_into, const ZZ_pX &a,
                           const ZZ_pX &b) {
    print_or_fail(library());
    Poly e;
    const bool ok = try_euklid_into(e);
    if (ok)
        print_or_fail(e);
    without_progress([&] {
        write_steps(std::cout, a, b, notation_variable);
        flush_or_fail(std::cout);
    });
    if (!ok)
        ArithmeticError("ZZ_p: division by non-invertible element");
}

// Below 2^63 every residue is a word: both lines are computed on words
// (compare/compare.h).
void run_on_words(WordPoly a, WordPoly b, std::uint64_t p, const Input &source) {
    if (source.steps) {
        const ZZ_pX big_a = to_ZZ_pX(a), big_b = to_ZZ_pX(b);
        compare_showing_steps<WordPoly>([&] { return library_gcd(a, b, p); },
                                        [&](WordPoly &e) {
                                            return try_euklid(e, a, b, word_modulus(p),
                                                              kernel_for_modulus(p),
                                                              euklid_progress());
                                        },
                                        big_a, big_b);
        return;
    }
    compare(std::move(a), std::move(b), p, source.threads, print_or_fail<WordPoly>,
            euklid_progress());
}

// A wider modulus: the library's polynomials.
void run_on_library_polynomials(const ZZ_pX &a, const ZZ_pX &b, const Input &source) {
    if (source.steps) {
        compare_showing_steps<ZZ_pX>(
            [&] { return GCD(a, b); },
            [&](ZZ_pX &e) { return try_euklid(e, a, b, euklid_progress()); }, a, b);
        return;
    }
    compare(a, b, source.threads, print_or_fail<ZZ_pX>, euklid_progress());
}

// The bracketed form, read into words below 2^63.
void compare_bracketed(FdReadBuffer &in, const Input &source, const ZZ &p) {
    if (fits_word(p)) {
        const std::uint64_t word_p = NTL::conv<unsigned long>(p);
        WordPoly a, b;
        read_or_fail(a, in, source.name, word_p);
        read_or_fail(b, in, source.name, word_p);
        run_on_words(std::move(a), std::move(b), word_p, source);
        return;
    }
    ZZ_pX a, b;
    read_or_fail(a, in, source.name);
    read_or_fail(b, in, source.name);
    run_on_library_polynomials(a, b, source);
}

// --notation x: three lines, the modulus, then f and g, read whole; anything
// after them but white space is an error.
void compare_in_notation(FdReadBuffer &in, const Input &source) {
    std::string all(std::istreambuf_iterator<char>(&in), {});
    if (in.error() != 0)
        fail_reading(in, source.name, "");
    std::vector<std::string> lines;
    for (std::size_t at = 0; at <= all.size();) {
        const std::size_t end = std::min(all.find('\n', at), all.size());
        lines.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    lines.resize(std::max<std::size_t>(lines.size(), 3));
    NotationError error;
    ZZ p;
    if (!read_integer_expression(p, lines[0], 1, error))
        fail(message(error).c_str());
    // The library checks the modulus, as for the bracketed form.
    ZZ_p::init(p);
    ZZ_pX f, g;
    char variable = 0;
    if (!read_notation(f, variable, lines[1], 2, error) ||
        !read_notation(g, variable, lines[2], 3, error))
        fail(message(error).c_str());
    for (std::size_t i = 3; i < lines.size(); ++i) {
        const auto text = std::find_if_not(lines[i].begin(), lines[i].end(), [](char c) {
            return is_space(static_cast<unsigned char>(c));
        });
        if (text != lines[i].end())
            fail(message({static_cast<long>(i) + 1, text - lines[i].begin() + 1,
                          "expected the end of the input"})
                     .c_str());
    }
    notation_variable = variable != 0 ? variable : 'x';
    if (fits_word(p))
        run_on_words(to_WordPoly(f), to_WordPoly(g), NTL::conv<unsigned long>(p), source);
    else
        run_on_library_polynomials(f, g, source);
}

} // namespace

int main(int argc, char **argv) {
    start_program();
    const Input source = input_from_arguments(argc, argv);
    forced_kernel(); // a POLYGCD_KERNEL this processor cannot run ends the run here
    std::ios::sync_with_stdio(false);
    return run_program([&] {
        // The input, buffered and read by the readers in place.
        FdReadBuffer in(source.fd);
        if (source.notation) {
            compare_in_notation(in, source);
            return;
        }
        ZZ p;
        if (!read_modulus(p, in))
            fail_reading(in, source.name, "bad modulus input");
        // The library checks the modulus, and holds it for a composite p.
        ZZ_p::init(p);
        compare_bracketed(in, source, p);
    });
}
