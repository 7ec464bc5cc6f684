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
#include <fcntl.h>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace NTL;
using namespace polygcd;

namespace {

constexpr const char *usage =
    R"(usage: polygcd [--threads N] [--bezout] [--steps] [--centered] [--batch]
               [--notation x | -x] [FILE | P F G]

Reads a modulus p and two polynomials modulo p from FILE, or from standard
input when FILE is - or absent, and prints their greatest common divisor
twice: NTL's monic GCD, then the unnormalised result of the Euclidean
algorithm.

  input    p [c0 c1 ... cn] [c0 c1 ... cn]   (coefficients from degree 0 up;
           p any integer from 2 up)
  example  echo '7 [1 2 1] [1 1]' | polygcd
  P F G    the problem as three operands, each polynomial bracketed or as
           -x reads it, the output in F's form:
             polygcd 5 'x^4 - 1' 'x^3 - 1'     polygcd 7 '[2 2]' '[4 4]'

  --threads N  use at most N threads, 1 to 256 (1: one computation after
               the other); by default the processors this process may run on
  --notation x, -x
               the input and output as people write polynomials: three
               lines (blank lines skipped), p (an integer or an expression
               such as 2^127 - 1), then f and g (such as x^4 - 1,
               3*x^2 + 2x + 1 or (x + 1)^5 (x - 2)); the results highest
               degree first, x^2 + 3*x + 7
  --bezout     after the two lines, the cofactors s and t of the extended
               Euclidean algorithm, s*a + t*b = the second line, each of
               least degree, on two more lines
  --steps      after the two lines, show euklid's divisions, one identity
               a line (dividend = quotient * divisor + remainder), each
               starting with "# ", and how the two lines relate; the output
               grows with the square of the degree
  --centered   write each residue above p/2 as a negative one: x - 1, not
               x + 4, modulo 5; [-1 1], not [4 1]
  --batch      answer problem after problem until the end of the input, each
               as a run of its own would: "p [a] [b]" separated by any white
               space, or with -x three lines each; the first that fails ends
               the run, its message starting "problem N: "
               example
                 printf '7 [1 2 1] [1 1]\n5 [4 0 1] [1 1]\n' | polygcd --batch
  --help       show this help
  --version    show the version, the NTL version and the euklid kernels

POLYGCD_KERNEL=scalar|avx2|avx512|ifma|adx|neon forces a kernel for euklid
(adx: for moduli wider than a word only; neon: on arm64).
)";

// The kernels of euklid at two widths, "a (narrower), b (wider)", or "a" when
// they are one.
std::string two_kernels(const std::string &narrower, const char *narrow_width,
                        const std::string &wider, const char *wide_width) {
    if (narrower == wider)
        return narrower;
    return narrower + " (" + narrow_width + "-bit moduli), " + wider + " (" + wide_width +
           "-bit moduli)";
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
    bool notation = false;            // --notation x
    bool batch = false;               // --batch
    std::vector<std::string> problem; // P F G, when given as operands
    RunOptions run;
};

// Problems of fewer coefficients run on one thread.
constexpr long one_thread_below = 500;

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
    line.options.push_back(
        {"--centered", false, [&](const std::string &) { input.run.format.centered = true; }});
    line.options.push_back({"--batch", false, [&](const std::string &) { input.batch = true; }});
    const std::vector<std::string> operands = parse_command_line(line, argc, argv);
    // More threads than processors to run them would only wait for each
    // other: --threads N is at most N.
    input.run.threads = std::min(input.run.threads, available_processors());
    if (operands.size() == 3) {
        if (input.batch)
            bad_argument(line, "--batch reads FILE or standard input, not P F G");
        input.problem = operands;
        return input;
    }
    if (operands.size() > 1)
        bad_argument(line, "expected FILE, or P F G; got " + std::to_string(operands.size()) +
                               " operands");
    if (operands.empty() || operands[0] == "-")
        return input;
    input.name = operands[0];
    input.fd = open(input.name.c_str(), O_RDONLY | O_CLOEXEC);
    if (input.fd < 0)
        fail(printable_text("cannot open " + input.name + ": " + std::strerror(errno)).c_str());
    return input;
}

// A small problem of many runs on one thread: starting a thread would cost
// more than the two computations; its output is the same.
RunOptions small_problem(long a, long b, const RunOptions &run) {
    RunOptions one = run;
    if (std::max(a, b) < one_thread_below)
        one.threads = 1;
    return one;
}

// A read error is reported as such, not as the malformed or short input it
// leaves behind.
void fail_reading(const FdReadBuffer &in, const std::string &name, const char *msg) {
    if (in.error() != 0)
        fail(printable_text("error reading " + name + ": " + std::strerror(in.error())).c_str());
    fail(msg);
}

// Where the bracketed form failed on a letter or a ^, the text was most
// likely written as -x reads it: the library's message, and a hint.
std::string with_hint(const char *msg, std::streambuf &in) {
    const int next = in.sgetc();
    const bool letter = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z');
    if (!letter && next != '^')
        return msg;
    return std::string(msg) + "\npolygcd: for polynomials written as x^4 - 1, use -x (see --help)";
}

template <class Poly, class... Modulus>
void read_or_fail(Poly &x, FdReadBuffer &in, const std::string &name, const Modulus &...p) {
    const ReadError e = read_poly(x, in, p...);
    if (e != ReadError::none)
        fail_reading(in, name, with_hint(message(e), in).c_str());
}

// The bracketed form: the two polynomials after the modulus, read into
// words where its residues are words.
void compare_bracketed(FdReadBuffer &in, const Input &source, const ModulusPath &path,
                       const RunOptions &run) {
    if (path.residues == Residues::words) {
        WordPoly a, b;
        read_or_fail(a, in, source.name, path.word.p);
        read_or_fail(b, in, source.name, path.word.p);
        const RunOptions options = source.batch ? small_problem(static_cast<long>(a.size()),
                                                                static_cast<long>(b.size()), run)
                                                : run;
        run_problem(std::move(a), std::move(b), path, options);
        return;
    }
    ZZ_pX a, b;
    read_or_fail(a, in, source.name);
    read_or_fail(b, in, source.name);
    run_problem(a, b, path, run);
}

// Between the problems of --batch: a write that failed ends the run. (The
// lines go out whenever the input is read again: in is tied to the output.)
void between_problems() {
    if (!std::cout)
        fail("error writing standard output");
}

// Options for many problems one after another: the lines flushed when the
// input runs dry rather than each, and a failure's message numbered.
RunOptions batch_options(FdReadBuffer &in, const Input &source) {
    RunOptions run = source.run;
    if (source.batch) {
        run.flush_each_line = false;
        set_failure_output(&std::cout);
        in.tie(&std::cout);
    }
    return run;
}

// The bracketed form, one problem or, with --batch, problems until the end.
void run_bracketed(FdReadBuffer &in, const Input &source) {
    const RunOptions run = batch_options(in, source);
    ModulusInUse modulus;
    ZZ p; // kept, so that reading a modulus of a word allocates nothing
    for (long problem = 1;; ++problem) {
        if (source.batch) {
            between_problems();
            while (is_space(in.sgetc()))
                in.sbumpc();
            if (in.sgetc() == std::char_traits<char>::eof()) {
                if (in.error() != 0)
                    fail_reading(in, source.name, "");
                break;
            }
            set_failure_problem(problem);
        }
        if (!read_modulus(p, in))
            fail_reading(in, source.name, "bad modulus input");
        modulus.use(p);
        compare_bracketed(in, source, modulus.path, run);
        if (!source.batch)
            return;
    }
    flush_or_fail(std::cout);
}

// --notation x: three lines, one problem or, with --batch, problems until
// the end. Its errors carry their line, and need no problem's number.
void run_in_notation(FdReadBuffer &in, const Input &source) {
    RunOptions run = batch_options(in, source);
    NotationLines lines(in);
    ModulusInUse modulus;
    for (long problem = 1;; ++problem) {
        if (source.batch)
            between_problems();
        set_failure_problem(source.batch ? problem : 0);
        ZZ p;
        ZZ_pX f, g;
        NotationError error;
        bool ended = false;
        if (!read_notation_problem(
                p, f, g, run.format.variable, lines, [&](const ZZ &q) { modulus.use(q); }, error,
                ended)) {
            if (in.error() != 0)
                fail_reading(in, source.name, "");
            if (source.batch && ended)
                break;
            set_failure_problem(0);
            fail(message(error).c_str());
        }
        run_problem(f, g, modulus.path,
                    source.batch ? small_problem(f.rep.length(), g.rep.length(), run) : run);
        if (!source.batch)
            return;
    }
    flush_or_fail(std::cout);
}

// Whether an operand of P F G is bracketed: it starts with [ after blanks.
bool bracketed_operand(const std::string &text) {
    const auto first = std::find_if_not(
        text.begin(), text.end(), [](char c) { return is_space(static_cast<unsigned char>(c)); });
    return first != text.end() && *first == '[';
}

// One operand of P F G: bracketed, or otherwise as -x reads a line; its
// errors name the operand.
void read_operand(ZZ_pX &x, char &variable, const std::string &text, int number) {
    const bool bracketed = bracketed_operand(text);
    const std::string where = "operand " + std::to_string(number);
    if (bracketed) {
        std::stringbuf in(text);
        const ReadError e = read_poly(x, in);
        if (e != ReadError::none)
            fail((where + ": " + with_hint(message(e), in)).c_str());
        while (is_space(in.sgetc()))
            in.sbumpc();
        if (in.sgetc() != std::char_traits<char>::eof())
            fail((where + ": expected the end of the operand after ]").c_str());
        return;
    }
    NotationError error;
    if (!read_notation(x, variable, text, number, error))
        fail(printable_text(where + ", column " + std::to_string(error.column) + ": " + error.what)
                 .c_str());
}

// P F G as operands.
void run_operands(const Input &source) {
    const std::vector<std::string> &operand = source.problem;
    ZZ p;
    NotationError error;
    if (!read_integer_expression(p, operand[0], 1, error))
        fail(printable_text("operand 1, column " + std::to_string(error.column) + ": " + error.what)
                 .c_str());
    ZZ_p::init(p);
    ZZ_pX f, g;
    char variable = 0;
    read_operand(f, variable, operand[1], 2);
    read_operand(g, variable, operand[2], 3);
    RunOptions run = source.run;
    run.format.variable = bracketed_operand(operand[1]) ? 0 : (variable != 0 ? variable : 'x');
    run_problem(f, g, modulus_path(p), run);
}

} // namespace

int main(int argc, char **argv) {
    start_program();
    const Input source = input_from_arguments(argc, argv);
    forced_kernel(); // a POLYGCD_KERNEL this processor cannot run ends the run here
    std::ios::sync_with_stdio(false);
    return run_program([&] {
        if (!source.problem.empty()) {
            run_operands(source);
            return;
        }
        // The input, buffered and read by the readers in place.
        FdReadBuffer in(source.fd);
        if (source.notation)
            run_in_notation(in, source);
        else
            run_bracketed(in, source);
    });
}
