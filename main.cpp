// polygcd: reads a modulus p and two polynomials over the integers modulo p
// from standard input (or a file) and prints their greatest common divisor
// twice: first the library's monic GCD, then the unnormalised result of
// euklid.
#include "compare/run.h"
#include "kernels/word/kernel.h"
#include "modulus/path.h"
#include "process/cli.h"
#include "process/failure.h"
#include "process/fdbuf.h"
#include "process/team.h"
#include "text/notation.h"
#include "text/polytext.h"

#include <NTL/ZZ_p.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

using namespace NTL;
using namespace polygcd;

namespace {

constexpr const char *usage = R"(usage: polygcd [--threads N] [--bezout] [--steps] [--notation x | -x] [FILE]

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
  --bezout     after the two lines, the cofactors s and t of the extended
               Euclidean algorithm, s*a + t*b = the second line, each of
               least degree, on two more lines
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
// when it is another, and the one for moduli wider than a word, the same at
// every width.
std::string kernel_names() {
    const std::string words = two_kernels(modulus_path(power2_ZZ(30)).kernel_name(), "31",
                                          modulus_path(power2_ZZ(62)).kernel_name(), "63");
    return words + ", " + modulus_path(power2_ZZ(127) - 1).kernel_name() + " (wider moduli)";
}

// What the arguments ask for: the input, a file or standard input for none
// or "-", and how the run goes.
struct Input {
    int fd = 0;
    std::string name = "standard input";
    bool notation = false; // --notation x
    RunOptions run;
};

// More threads than this would only queue for the cores.
constexpr long max_threads = 256;

Input input_from_arguments(int argc, char **argv) {
    Input input;
    input.run.threads = std::min<unsigned>(available_processors(), max_threads);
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
             input.run.threads = static_cast<unsigned>(n);
         }});
    line.options.push_back(
        {"--steps", false, [&](const std::string &) { input.run.steps = true; }});
    line.options.push_back(
        {"--bezout", false, [&](const std::string &) { input.run.bezout = true; }});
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
    input.run.threads = std::min(input.run.threads, available_processors());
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

template <class Poly, class... Modulus>
void read_or_fail(Poly &x, FdReadBuffer &in, const std::string &name, const Modulus &...p) {
    const ReadError e = read_poly(x, in, p...);
    if (e != ReadError::none)
        fail_reading(in, name, message(e));
}

// The bracketed form: the two polynomials after the modulus, read into
// words where its residues are words.
void compare_bracketed(FdReadBuffer &in, const Input &source, const ZZ &p) {
    const ModulusPath path = modulus_path(p);
    if (path.residues == Residues::words) {
        WordPoly a, b;
        read_or_fail(a, in, source.name, path.word.p);
        read_or_fail(b, in, source.name, path.word.p);
        run_problem(std::move(a), std::move(b), path, source.run);
        return;
    }
    ZZ_pX a, b;
    read_or_fail(a, in, source.name);
    read_or_fail(b, in, source.name);
    run_problem(a, b, path, source.run);
}

// --notation x: three lines, read whole.
void compare_in_notation(FdReadBuffer &in, const Input &source) {
    const std::string all(std::istreambuf_iterator<char>(&in), {});
    if (in.error() != 0)
        fail_reading(in, source.name, "");
    ZZ p;
    ZZ_pX f, g;
    RunOptions run = source.run;
    NotationError error;
    if (!read_notation_problem(p, f, g, run.format.variable, all, error))
        fail(message(error).c_str());
    run_problem(f, g, modulus_path(p), run);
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
