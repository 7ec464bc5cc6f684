#include "compare/compare.h"
#include "compare/library_gcd.h"
#include "euklid/euklid.h"
#include "process/team.h"

#include <NTL/ZZ_p.h>

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

using namespace NTL;

namespace polygcd {

namespace {

// Lets the team's joined thread go however euklid ends.
struct Dismiss {
    Team &team;
    ~Dismiss() { team.dismiss(); }
};

// Both lines at once: try_euklid_into(e) on a thread of its own while
// library_line() writes the first line here; then after_first_line() (this
// thread may help euklid), and write_rest(e). Where the system cannot start
// the thread, euklid runs here after the first line, as on one thread.
template <class Result, class Library, class Euklid, class After, class Rest>
void both_at_once(Library library_line, Euklid try_euklid_into, After after_first_line,
                  Rest write_rest) {
    Result e;
    bool ok = true;
    std::exception_ptr failure;
    const auto run_euklid = [&] {
        try {
            ok = try_euklid_into(e);
        } catch (...) {
            failure = std::current_exception();
        }
    };
    std::thread euklid_thread;
    try {
        euklid_thread = std::thread(run_euklid);
    } catch (const std::system_error &) {
    }
    // The library's failure is the run's, as on one thread, once euklid's
    // thread is done with what it shares.
    std::exception_ptr library_failure;
    try {
        library_line();
    } catch (...) {
        library_failure = std::current_exception();
    }
    if (euklid_thread.joinable()) {
        if (!library_failure)
            after_first_line();
        euklid_thread.join();
    } else if (!library_failure) {
        run_euklid();
    }
    if (library_failure)
        std::rethrow_exception(library_failure);
    if (failure)
        std::rethrow_exception(failure);
    if (!ok)
        ArithmeticError(non_invertible);
    write_rest(e);
}

// What one computation may take at its peak, for room_for_threads: the
// library's GCD of polynomials of 150000 words took 10 times their size.
std::uint64_t working_bytes(std::uint64_t coefficients, std::uint64_t bytes_each) {
    return 16 * coefficients * bytes_each;
}

// What the extended loop gives on words: euklid's result, and the
// cofactors as it leaves them.
struct WordCofactor {
    WordPoly x;
    LoopCofactors<WordPoly> c;
};

// The lines after the first with --bezout: d, then s and t, whose last step
// is here.
void write_bezout(const WriteLine<WordPoly> &write, const WordCofactor &r, const WordPoly &a,
                  const WordPoly &b, const ModulusPath &path) {
    WordPoly s, t;
    bezout_cofactors(s, t, r.c, a, b, path);
    write(r.x);
    write(s);
    write(t);
}

} // namespace

void compare(WordPoly a, WordPoly b, const ModulusPath &path, unsigned threads,
             const WriteLine<WordPoly> &write, const EuklidStep &step, bool bezout) {
    // The cofactors want the inputs after the loop, and the extended loop
    // the larger first (the library takes them as they came).
    WordPoly first, second;
    if (bezout) {
        first = a;
        second = b;
    }
    const auto larger_first = [&] {
        if (bezout && deg(a) < deg(b))
            swap(a, b);
    };
    if (threads > 1 && !room_for_threads(threads, working_bytes(a.size() + b.size(), 8)))
        threads = 1;
    if (threads <= 1) {
        write(library_gcd(a, b, path));
        larger_first();
        if (!bezout) {
            write(euklid(std::move(a), std::move(b), path.word, step));
            return;
        }
        WordCofactor r;
        if (!try_xeuklid(r.x, r.c, std::move(a), std::move(b), path.word, step))
            ArithmeticError(non_invertible);
        write_bezout(write, r, first, second, path);
        return;
    }
    // The library takes its copies first; the words then go to euklid. The
    // team's workers start only when a row will be long enough to share.
    const bool rows_to_share = std::max(a.size(), b.size()) > Team::default_split_from;
    LibraryPair pair = library_pair(a, b, path);
    larger_first();
    Team team(rows_to_share ? threads - 2 : 0);
    const auto library_line = [&] { write(library_gcd(std::move(pair))); };
    const auto join = [&] { team.join(); };
    if (!bezout) {
        both_at_once<WordPoly>(
            library_line,
            [&](WordPoly &e) {
                const Dismiss dismiss{team};
                return try_euklid(e, std::move(a), std::move(b), path.word, step, &team);
            },
            join, [&](const WordPoly &e) { write(e); });
        return;
    }
    both_at_once<WordCofactor>(
        library_line,
        [&](WordCofactor &r) {
            const Dismiss dismiss{team};
            return try_xeuklid(r.x, r.c, std::move(a), std::move(b), path.word, step, &team);
        },
        join, [&](const WordCofactor &r) { write_bezout(write, r, first, second, path); });
}

void compare(const ZZ_pX &a, const ZZ_pX &b, unsigned threads, const WriteLine<ZZ_pX> &write,
             const EuklidStep &step, bool bezout) {
    // euklid's line, or with bezout the extended loop's x and cofactors:
    // the loop alone, so that the library's products of the cofactors' last
    // step come after the first line, here, not beside NTL's GCD.
    struct Loop {
        ZZ_pX x;
        LoopCofactors<ZZ_pX> c;
    };
    const auto loop = [&](Loop &r) {
        return bezout ? try_xeuklid_loop(r.x, r.c, a, b, step) : try_euklid(r.x, a, b, step);
    };
    const auto write_rest = [&](const Loop &r) {
        write(r.x);
        if (bezout) {
            ZZ_pX s, t;
            bezout_cofactors(s, t, r.c, a, b);
            write(s);
            write(t);
        }
    };
    const auto coefficient_bytes = static_cast<std::uint64_t>(ZZ_p::ExtendedModulusSize()) * 8;
    if (threads > 1 &&
        !room_for_threads(threads, working_bytes(static_cast<std::uint64_t>(deg(a) + deg(b) + 2),
                                                 coefficient_bytes)))
        threads = 1;
    if (threads <= 1) {
        write(GCD(a, b));
        Loop r;
        if (!loop(r))
            ArithmeticError(non_invertible);
        write_rest(r);
        return;
    }
    ZZ_pContext modulus;
    modulus.save();
    // Words and multi-word residues share euklid's divisions with a team,
    // as on words above; the extended loop and the library's big integers
    // run alone.
    const bool rows_to_share =
        !bezout && std::max(deg(a), deg(b)) >= static_cast<long>(Team::default_split_from);
    Team team(rows_to_share ? threads - 2 : 0);
    both_at_once<Loop>([&] { write(GCD(a, b)); },
                       [&](Loop &r) {
                           const Dismiss dismiss{team};
                           modulus.restore();
                           if (bezout)
                               return loop(r);
                           return try_euklid(r.x, a, b, step, &team);
                       },
                       [&] { team.join(); }, write_rest);
}

} // namespace polygcd
