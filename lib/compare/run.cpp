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
#include <vector>

using namespace NTL;

namespace polygcd {

namespace {

// A status line while euklid runs for more than a second (progress_delay(),
// on a terminal): how far the divisor's degree has come down.
EuklidStep euklid_progress() {
    // The clock is read from the first division on, and then every 16th: a
    // short problem's divisions take less time than reading it, and one
    // whose divisors stay below degree 64 ends long before a status line
    // would be drawn.
    // Its state fits in the function object, so that making one per
    // problem allocates nothing.
    return [start = std::chrono::steady_clock::time_point{},
            divisions = 0U](long degree, long first_degree) mutable {
        if (first_degree < 64 || divisions++ % 16 != 0)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (divisions == 1)
            start = now;
        if (now - start < std::chrono::duration<double>(progress_delay()))
            return;
        show_progress("euklid: degree " + std::to_string(degree) + " of " +
                      std::to_string(first_degree));
    };
}

// A result line, with the status line erased before it and never drawn
// while it is being written.
template <class Poly> WriteLine<Poly> line_writer(const RunOptions &options) {
    return [format = options.format, flush = options.flush_each_line](const Poly &x) {
        // One pointer to what is written, so that the function without_progress
        // takes allocates nothing.
        const struct {
            const Poly &x;
            const TextFormat &format;
            bool flush;
        } line{x, format, flush};
        without_progress([&line] {
            write(std::cout, line.x, line.format);
            std::cout << '\n';
            if (line.flush)
                flush_or_fail(std::cout);
        });
    };
}

// --steps: the two lines as without it (with --bezout, the cofactors' too),
// one after the other, then euklid's divisions (euklid/steps.h) from a and b,
// the inputs as the library holds them. Where euklid meets a leading
// coefficient without inverse, its lines are not written: the divisions up
// to it are, and then the error ends the run.
template <class Poly>
void compare_showing_steps(const std::function<Poly()> &library,
                           const std::function<bool(std::vector<Poly> &)> &euklid_lines,
                           const ZZ_pX &a, const ZZ_pX &b, const RunOptions &options) {
    const WriteLine<Poly> write_line = line_writer<Poly>(options);
    write_line(library());
    std::vector<Poly> lines;
    const bool ok = euklid_lines(lines);
    if (ok)
        for (const Poly &x : lines)
            write_line(x);
    without_progress([&] {
        write_steps(std::cout, a, b, options.format);
        flush_or_fail(std::cout);
    });
    if (!ok)
        ArithmeticError(non_invertible);
}

// d, s and t of the extended Euclid, as lines.
bool bezout_lines(std::vector<ZZ_pX> &lines, const ZZ_pX &a, const ZZ_pX &b) {
    lines.resize(3);
    return try_xeuklid(lines[0], lines[1], lines[2], a, b, euklid_progress());
}

} // namespace

void ModulusInUse::use(const ZZ &q) {
    if (set && q == p)
        return;
    // The library checks the modulus, and holds it for a composite p.
    ZZ_p::init(q);
    p = q;
    path = modulus_path(q);
    set = true;
}

void run_problem(WordPoly a, WordPoly b, const ModulusPath &path, const RunOptions &options) {
    if (options.steps) {
        const ZZ_pX big_a = to_ZZ_pX(a), big_b = to_ZZ_pX(b);
        compare_showing_steps<WordPoly>([&] { return library_gcd(a, b, path); },
                                        [&](std::vector<WordPoly> &lines) {
                                            if (!options.bezout) {
                                                lines.resize(1);
                                                return try_euklid(lines[0], a, b, path.word,
                                                                  euklid_progress());
                                            }
                                            std::vector<ZZ_pX> big;
                                            const bool ok = bezout_lines(big, big_a, big_b);
                                            for (const ZZ_pX &x : big)
                                                lines.push_back(to_WordPoly(x));
                                            return ok;
                                        },
                                        big_a, big_b, options);
        return;
    }
    compare(std::move(a), std::move(b), path, options.threads, line_writer<WordPoly>(options),
            euklid_progress(), options.bezout);
}

void run_problem(const ZZ_pX &a, const ZZ_pX &b, const ModulusPath &path,
                 const RunOptions &options) {
    if (path.residues == Residues::words) {
        run_problem(to_WordPoly(a), to_WordPoly(b), path, options);
        return;
    }
    if (options.steps) {
        compare_showing_steps<ZZ_pX>([&] { return GCD(a, b); },
                                     [&](std::vector<ZZ_pX> &lines) {
                                         if (options.bezout)
                                             return bezout_lines(lines, a, b);
                                         lines.resize(1);
                                         return try_euklid(lines[0], a, b, euklid_progress());
                                     },
                                     a, b, options);
        return;
    }
    compare(a, b, options.threads, line_writer<ZZ_pX>(options), euklid_progress(), options.bezout);
}

} // namespace polygcd
