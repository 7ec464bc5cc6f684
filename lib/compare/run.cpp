#include "compare/run.h"
#include "compare/compare.h"
#include "compare/library_gcd.h"
#include "euklid/euklid.h"
#include "euklid/steps.h"
#include "process/failure.h"
#include "process/progress.h"

#include <chrono>
#include <functional>
#include <iostream>
#include <string>
#include <utility>

using namespace NTL;

namespace polygcd {

namespace {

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

// A result line, with the status line erased before it and never drawn
// while it is being written.
template <class Poly> WriteLine<Poly> line_writer(const TextFormat &format) {
    return [format](const Poly &x) {
        without_progress([&] {
            write(std::cout, x, format);
            std::cout << '\n';
            flush_or_fail(std::cout);
        });
    };
}

// --steps: the two lines as without it, one after the other, then euklid's
// divisions (euklid/steps.h) from a and b, the inputs as the library holds
// them. Where euklid meets a leading coefficient without inverse, its line is
// not written: the divisions up to it are, and then the error ends the run.
template <class Poly>
void compare_showing_steps(const std::function<Poly()> &library,
                           const std::function<bool(Poly &)> &try_euklid_into, const ZZ_pX &a,
                           const ZZ_pX &b, const TextFormat &format) {
    const WriteLine<Poly> write_line = line_writer<Poly>(format);
    write_line(library());
    Poly e;
    const bool ok = try_euklid_into(e);
    if (ok)
        write_line(e);
    without_progress([&] {
        write_steps(std::cout, a, b, format.variable);
        flush_or_fail(std::cout);
    });
    if (!ok)
        ArithmeticError(non_invertible);
}

} // namespace

void run_problem(WordPoly a, WordPoly b, const ModulusPath &path, const RunOptions &options) {
    if (options.steps) {
        compare_showing_steps<WordPoly>(
            [&] { return library_gcd(a, b, path); },
            [&](WordPoly &e) { return try_euklid(e, a, b, path.word, euklid_progress()); },
            to_ZZ_pX(a), to_ZZ_pX(b), options.format);
        return;
    }
    compare(std::move(a), std::move(b), path, options.threads,
            line_writer<WordPoly>(options.format), euklid_progress());
}

void run_problem(const ZZ_pX &a, const ZZ_pX &b, const ModulusPath &path,
                 const RunOptions &options) {
    if (path.residues == Residues::words) {
        run_problem(to_WordPoly(a), to_WordPoly(b), path, options);
        return;
    }
    if (options.steps) {
        compare_showing_steps<ZZ_pX>(
            [&] { return GCD(a, b); },
            [&](ZZ_pX &e) { return try_euklid(e, a, b, euklid_progress()); }, a, b, options.format);
        return;
    }
    compare(a, b, options.threads, line_writer<ZZ_pX>(options.format), euklid_progress());
}

} // namespace polygcd
