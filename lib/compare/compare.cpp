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

// Both lines at once: try_euklid_into(e) on a thread of its own while
// library() gives the first line here; then after_first_line() (this thread
// may help euklid). Where the system cannot start the thread, euklid runs
// here after the first line, as on one thread.
template <class Poly, class Library, class Euklid, class After>
void both_at_once(const WriteLine<Poly> &write, Library library, Euklid try_euklid_into,
                  After after_first_line) {
    Poly e;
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
    write(library());
    if (euklid_thread.joinable()) {
        after_first_line();
        euklid_thread.join();
    } else {
        run_euklid();
    }
    if (failure)
        std::rethrow_exception(failure);
    if (!ok)
        ArithmeticError(non_invertible);
    write(e);
}

} // namespace

void compare(WordPoly a, WordPoly b, const ModulusPath &path, unsigned threads,
             const WriteLine<WordPoly> &write, const EuklidStep &step) {
    if (threads <= 1) {
        write(library_gcd(a, b, path));
        write(euklid(std::move(a), std::move(b), path.word, step));
        return;
    }
    // The library takes its copies first; the words then go to euklid. The
    // team's workers start only when a row will be long enough to share.
    const bool rows_to_share = std::max(a.size(), b.size()) > Team::default_split_from;
    LibraryPair pair = library_pair(a, b, path);
    Team team(rows_to_share ? threads - 2 : 0);
    // The team lets its joined thread go however euklid ends.
    const auto euklid_with_team = [&](WordPoly &e) {
        struct Dismiss {
            Team &team;
            ~Dismiss() { team.dismiss(); }
        } dismiss{team};
        return try_euklid(e, std::move(a), std::move(b), path.word, step, &team);
    };
    both_at_once<WordPoly>(
        write, [&] { return library_gcd(std::move(pair)); }, euklid_with_team,
        [&] { team.join(); });
}

void compare(const ZZ_pX &a, const ZZ_pX &b, unsigned threads, const WriteLine<ZZ_pX> &write,
             const EuklidStep &step) {
    if (threads <= 1) {
        write(GCD(a, b));
        write(euklid(a, b, step));
        return;
    }
    ZZ_pContext modulus;
    modulus.save();
    both_at_once<ZZ_pX>(
        write, [&] { return GCD(a, b); },
        [&](ZZ_pX &e) {
            modulus.restore();
            return try_euklid(e, a, b, step);
        },
        [] {});
}

} // namespace polygcd
