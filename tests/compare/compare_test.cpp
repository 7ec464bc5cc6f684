// The two lines at once: a failure on either side ends as it would on one
// thread, and under a memory limit that leaves no room for threads the two
// go one after the other.
#include "compare/compare.h"
#include "modulus/path.h"
#include "process/team.h"

#include <NTL/ZZ_pX.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace NTL;
using namespace polygcd;

namespace {

// A writer whose nth line fails, as a full disk would make it, and the lines
// written before it.
struct FailingWriter {
    int fails_at;
    std::vector<std::string> written;
    template <class Poly> WriteLine<Poly> writer() {
        return [this](const Poly &x) {
            if (static_cast<int>(written.size()) + 1 == fails_at)
                throw std::runtime_error("line " + std::to_string(fails_at));
            written.push_back(std::to_string(deg(x)));
        };
    }
};

// A failure of the first line, while euklid's thread runs, and of euklid's:
// the exception, after the lines a run on one thread writes, on words and on
// the library's polynomials.
TEST(Compare, AFailureOnEitherSideEndsAsOnOneThread) {
    SetSeed(to_ZZ(46));
    for (const ZZ &p : {to_ZZ(2147483647L), power2_ZZ(127) - 1}) {
        ZZ_p::init(p);
        const ZZ_pX a = random_ZZ_pX(3000), b = random_ZZ_pX(2999);
        const ModulusPath path = modulus_path(p);
        for (unsigned threads : {1U, 3U})
            for (int fails_at : {1, 2}) {
                SCOPED_TRACE(std::to_string(threads) + " threads, line " +
                             std::to_string(fails_at));
                FailingWriter out{fails_at, {}};
                if (path.residues == Residues::words)
                    EXPECT_THROW(compare(to_WordPoly(a), to_WordPoly(b), path, threads,
                                         out.writer<WordPoly>()),
                                 std::runtime_error);
                else
                    EXPECT_THROW(compare(a, b, threads, out.writer<ZZ_pX>()), std::runtime_error);
                EXPECT_EQ(out.written.size(), static_cast<std::size_t>(fails_at - 1));
            }
    }
}

TEST(Compare, ThreadsNeedRoomUnderAMemoryLimit) {
    const std::uint64_t mib = std::uint64_t{1} << 20, none = ~std::uint64_t{0};
    const MemoryLimits unlimited{};
    EXPECT_TRUE(room_for_threads(3, 1000 * mib, unlimited, 100 * mib));
    // 3 threads of an 8 MiB stack and a 64 MiB arena, two computations of
    // 10 MiB, 20 MiB in use: 256 MiB exactly.
    const std::uint64_t need = 3 * 72 * mib + 20 * mib + 20 * mib;
    EXPECT_TRUE(room_for_threads(3, 10 * mib, {need, none, 8 * mib}, 20 * mib));
    EXPECT_FALSE(room_for_threads(3, 10 * mib, {need - 1, none, 8 * mib}, 20 * mib));
    // The data limit counts as the address space's does; no stack limit is 8 MiB.
    EXPECT_FALSE(room_for_threads(3, 10 * mib, {none, need - 1, none}, 20 * mib));
    EXPECT_TRUE(room_for_threads(3, 10 * mib, {none, need, none}, 20 * mib));
    // A stack limit of its own (ulimit -s) the same for every thread, however large.
    EXPECT_FALSE(room_for_threads(2, 0, {1000 * mib, none, none - 1}, 0));
    EXPECT_GT(in_use_bytes(), 0u);
}

} // namespace
