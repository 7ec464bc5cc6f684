// euklid's divisions shared as a wavefront: first the wavefront itself, on a
// toy division with the same reads and writes at the blocks' edges and
// blocks held back at chosen steps, so that they meet their neighbours in
// every order; then euklid on words with teams of every size, under moduli
// whose sequences end the wavefront early, with a thread that joins, a
// clock that makes the team late, and a step that throws.
#include "euklid/euklid.h"
#include "euklid/euklid_reference.h"
#include "euklid/multiword_euklid.h"
#include "euklid/wavefront.h"
#include "kernels/kernel_models.h"
#include "kernels/multiword/kernel.h"
#include "kernels/word/kernel.h"
#include "process/team.h"
#include "support/primes.h"
#include "word/wordmod.h"
#include "word/wordpoly.h"

#include <NTL/BasicThreadPool.h>
#include <NTL/ZZ_pX.h>
#include <NTL/lzz_pX.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace NTL;
using namespace polygcd;

namespace {

std::int64_t on_time() { return 0; }

// A division with the wavefront's shape: dividend[c] takes divisor[c - 1]
// and divisor[c], each step's "quotient" comes from the top coefficients the
// step before wrote, and the columns end one lower each step. Nothing in it
// is idempotent, so a column taken twice, skipped, or read before its
// neighbour wrote it (or after it overwrote it) changes the result.
struct Toy : wavefront::WordRows {
    struct Record {
        std::size_t end = 0;
        std::uint64_t q = 0;
    };
    static constexpr std::size_t first = 1, lead_columns = 24, top_lift = 16;

    std::uint64_t offset = 0;       // the steps of earlier wavefronts
    std::uint64_t stop_after = 0;   // the top ends the wavefront after this step (0: never)
    std::uint64_t throw_at = ~0ull; // the step at which the top throws
    unsigned held_back = 0;         // how often a block is held back (0: never)

    static std::uint64_t quotient(const std::uint64_t *d, const std::uint64_t *b, std::size_t end,
                                  std::uint64_t step) {
        return (d[end - 1] * 0x9E3779B97F4A7C15ULL) ^ (d[end - 2] >> 7) ^ b[end - 1] ^ step;
    }
    static void rows(std::uint64_t *d, const std::uint64_t *b, std::size_t lo, std::size_t hi,
                     std::uint64_t q) {
        for (std::size_t c = lo; c < hi; ++c)
            d[c] = d[c] * 3 + b[c - 1] * q + b[c];
    }
    // A block held back at some steps, in a pattern of the step and the
    // block: it reaches its neighbours early at one step and late at another.
    void hold(std::size_t lo, std::uint64_t s) const {
        if (held_back != 0 && (lo / 8 * 7 + s * 13) % held_back == 0)
            for (int i = 0; i < 30; ++i)
                std::this_thread::yield();
    }
    void pass(const Record &r, std::uint64_t s, std::size_t lo, std::size_t hi) const {
        hold(lo, s);
        std::uint64_t *d = x[s % 2];
        const std::uint64_t *b = x[(s + 1) % 2];
        rows(d, b, lo, hi, r.q);
        if (lo == first)
            d[0] = d[0] * 3 + b[0] * r.q;
    }
    void pass(Columns &c, const Record &r, std::uint64_t s, std::size_t lo, std::size_t hi) const {
        rows(c.x[s % 2].data(), c.x[(s + 1) % 2].data(), lo, hi, r.q);
    }
    bool top(const Record &r, std::uint64_t s, std::size_t lo, Record &next) const {
        if (offset + s == throw_at)
            throw std::runtime_error("the step failed");
        hold(lo, s);
        std::uint64_t *d = x[s % 2];
        const std::uint64_t *b = x[(s + 1) % 2];
        rows(d, b, lo, r.end, r.q);
        next = {r.end - 1, quotient(d, b, r.end, offset + s + 1)};
        return offset + s + 1 != stop_after;
    }
};

struct ToyRun {
    std::vector<std::uint64_t> a, b;
    std::uint64_t steps = 0, wavefronts = 0;
};

std::vector<std::uint64_t> toy_row(std::size_t n, std::uint64_t seed) {
    std::vector<std::uint64_t> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = (i + 1) * 0x2545F4914F6CDD1DULL ^ seed;
    return x;
}

// The toy's steps one after another, from columns [1, end) down to below;
// a's and b's arrays as the steps leave them.
ToyRun toy_alone(std::size_t n, std::size_t below) {
    ToyRun t{toy_row(n, 1), toy_row(n, 2)};
    std::uint64_t *x[2] = {t.a.data(), t.b.data()};
    Toy::Record r{n - 1, Toy::quotient(x[0], x[1], n - 1, 0)};
    for (std::uint64_t s = 0; r.end >= below; ++s) {
        std::uint64_t *d = x[s % 2];
        const std::uint64_t *b = x[(s + 1) % 2];
        Toy::rows(d, b, 1, r.end, r.q);
        d[0] = d[0] * 3 + b[0] * r.q;
        r = {r.end - 1, Toy::quotient(d, b, r.end, s + 1)};
        ++t.steps;
    }
    return t;
}

// The same as wavefronts, each as long as its blocks last, then again with
// fewer, as euklid runs them; the last steps, too short to share, alone.
ToyRun toy_shared(Team &team, std::size_t n, std::size_t below, std::size_t block_from,
                  unsigned held_back, std::uint64_t stop_after = 0) {
    ToyRun t{toy_row(n, 1), toy_row(n, 2)};
    Toy toy{{{t.a.data(), t.b.data()}}};
    toy.held_back = held_back;
    toy.stop_after = stop_after;
    Toy::Record r{n - 1, Toy::quotient(toy.x[0], toy.x[1], n - 1, 0)};
    while (r.end >= below) {
        const unsigned blocks = wavefront::blocks_for(Toy::first, r.end, block_from, team.size());
        if (blocks < 2) {
            std::uint64_t *d = toy.x[0];
            const std::uint64_t *b = toy.x[1];
            Toy::rows(d, b, 1, r.end, r.q);
            d[0] = d[0] * 3 + b[0] * r.q;
            std::swap(toy.x[0], toy.x[1]);
            r = {r.end - 1, Toy::quotient(d, b, r.end, t.steps + 1)};
            ++t.steps;
            continue;
        }
        Toy::Record last;
        const std::uint64_t steps = run_wavefront(toy, team, blocks, block_from, r, last);
        EXPECT_GE(steps, 1u);
        t.steps += steps;
        toy.offset = t.steps;
        ++t.wavefronts;
        if (steps % 2 == 1)
            std::swap(toy.x[0], toy.x[1]);
        // The step after the last: its quotient from where that one left
        // the rows, as euklid takes it again.
        r = {last.end - 1, Toy::quotient(toy.x[1], toy.x[0], last.end, t.steps)};
    }
    return t;
}

TEST(Wavefront, EdgesFallAVectorAtATimeAndBlocksStayWhole) {
    for (unsigned blocks : {2u, 3u, 7u, 64u})
        for (std::size_t end = 64 * 48; end > blocks * 40; --end)
            for (unsigned j = 1; j < blocks; ++j) {
                const std::size_t e = wavefront::edge(1, end, j, blocks);
                EXPECT_EQ((e - 1) % 8, 0u);
                EXPECT_LE(wavefront::edge(1, end - 1, j, blocks), e);
                EXPECT_GE(wavefront::edge(1, end - 1, j, blocks) + 8, e);
                EXPECT_GE(e - wavefront::edge(1, end, j - 1, blocks), 32u);
            }
    EXPECT_EQ(wavefront::blocks_for(1, 1000, 100, 4), 4u);
    EXPECT_EQ(wavefront::blocks_for(1, 1000, 300, 4), 3u);
    EXPECT_EQ(wavefront::blocks_for(1, 1000, 0, 200), 7u); // at least 136 columns
    EXPECT_EQ(wavefront::blocks_for(1, 100000, 0, 200), wavefront::most_blocks);
}

// Blocks held back at many steps meet their neighbours early and late, at
// every edge as it falls; the rows come out as the steps alone leave them,
// with teams of 2 to 8, each wavefront ending where its blocks get too short.
TEST(Wavefront, BlocksHeldBackStillGiveTheStepsAlone) {
    const std::size_t n = 2400, below = 60, block_from = 48;
    const ToyRun alone = toy_alone(n, below);
    for (unsigned workers : {1u, 2u, 4u, 7u})
        for (unsigned held_back : {0u, 3u, 11u}) {
            SCOPED_TRACE("workers " + std::to_string(workers) + ", held back " +
                         std::to_string(held_back));
            Team team(workers, 1, on_time);
            const ToyRun shared = toy_shared(team, n, below, block_from, held_back);
            EXPECT_EQ(shared.steps, alone.steps);
            EXPECT_EQ(shared.a, alone.a);
            EXPECT_EQ(shared.b, alone.b);
            // One wavefront for each number of blocks on the way down.
            EXPECT_EQ(shared.wavefronts, workers);
            EXPECT_GT(team.shared_steps(), alone.steps * 9 / 10);
        }
}

// A top that ends the wavefront after step k: every block has done each step
// up to k, and none after.
TEST(Wavefront, EndsWhereTheTopSays) {
    const std::size_t n = 2400, below = 60, block_from = 48;
    const ToyRun alone = toy_alone(n, below);
    Team team(3, 1, on_time);
    for (std::uint64_t k : {1u, 2u, 5u, 64u, 129u}) {
        SCOPED_TRACE("after step " + std::to_string(k));
        const ToyRun shared = toy_shared(team, n, below, block_from, 5, k);
        EXPECT_EQ(shared.a, alone.a);
        EXPECT_EQ(shared.b, alone.b);
    }
}

// A top that throws: the lower blocks end, the error comes out of
// run_wavefront, and the team runs the next wavefront as before.
TEST(Wavefront, AnErrorInTheTopEndsEveryBlock) {
    Team team(3, 1, on_time);
    for (std::uint64_t at : {0u, 1u, 37u}) {
        std::vector<std::uint64_t> a = toy_row(800, 1), b = toy_row(800, 2);
        Toy toy{{{a.data(), b.data()}}};
        toy.throw_at = at;
        toy.held_back = 4;
        Toy::Record last;
        EXPECT_THROW(run_wavefront(toy, team, 4, 48, Toy::Record{799, 5}, last),
                     std::runtime_error);
    }
    const ToyRun alone = toy_alone(1200, 60), shared = toy_shared(team, 1200, 60, 48, 3);
    EXPECT_EQ(shared.a, alone.a);
    EXPECT_EQ(shared.b, alone.b);
}

// euklid on words with a team, against alone: teams of 2, 3 and 8 threads,
// wavefronts of the shortest blocks they take, every kernel. Under 97 many
// remainders lose more than one degree (a leading coefficient of 0), which
// ends the wavefront; under the composite moduli a leading coefficient
// without an inverse ends the sequence at some step of a wavefront, at every
// number of its blocks over the seeds.
TEST(WordEuklid, AWavefrontGivesTheBitsOfOneThread) {
    SetSeed(to_ZZ(47));
    Team two(1, 96, on_time), three(2, 96, on_time), eight(7, 96, on_time);
    int stopped = 0;
    for (std::uint64_t p :
         {std::uint64_t{97}, std::uint64_t{2147483647}, std::uint64_t{3} * 1031 * 1033,
          std::uint64_t{4294967296}, largest_prime_below(std::uint64_t{1} << 50),
          std::uint64_t{1000003} * 1000033, largest_prime_below(std::uint64_t{1} << 63)}) {
        ZZ_p::init(conv<ZZ>(static_cast<unsigned long>(p)));
        for (long n : {700L, 1500L}) {
            const ZZ_pX g = random_ZZ_pX(3);
            const ZZ_pX a = g * random_ZZ_pX(n), b = g * random_ZZ_pX(n - 1);
            for (const Kernel *k : testable_kernels()) {
                SCOPED_TRACE("p = " + std::to_string(p) + ", n = " + std::to_string(n) +
                             ", kernel " + k->name);
                const WordModulus by_p = word_modulus(p, *k);
                WordPoly alone;
                const bool ok = try_euklid(alone, to_WordPoly(a), to_WordPoly(b), by_p);
                stopped += ok ? 0 : 1;
                for (Team *team : {&two, &three, &eight}) {
                    WordPoly shared;
                    EXPECT_EQ(try_euklid(shared, to_WordPoly(a), to_WordPoly(b), by_p, {}, team),
                              ok);
                    EXPECT_EQ(shared, alone);
                }
            }
        }
    }
    EXPECT_GT(stopped, 0);
    for (Team *team : {&two, &three, &eight})
        EXPECT_GT(team->shared_steps(), 10000u);
}

// Each division is told to step once, in order, with or without a wavefront.
TEST(WordEuklid, AWavefrontTellsEachDivisionOnce) {
    SetSeed(to_ZZ(48));
    const std::uint64_t p = 2147483647;
    ZZ_p::init(conv<ZZ>(static_cast<unsigned long>(p)));
    const ZZ_pX a = random_ZZ_pX(1001), b = random_ZZ_pX(1000);
    const auto degrees = [&](Team *team) {
        std::vector<long> told;
        WordPoly x;
        try_euklid(
            x, to_WordPoly(a), to_WordPoly(b), word_modulus(p),
            [&](long d, long) { told.push_back(d); }, team);
        return told;
    };
    Team team(3, 96, on_time);
    const std::vector<long> alone = degrees(nullptr);
    EXPECT_EQ(degrees(&team), alone);
    EXPECT_GT(team.shared_steps(), 500u);
}

// A thread that joins the team halfway through: the next wavefront has a
// block more, and the bits stay.
TEST(WordEuklid, AWavefrontTakesAThreadThatJoins) {
    SetSeed(to_ZZ(49));
    const std::uint64_t p = largest_prime_below(std::uint64_t{1} << 50);
    ZZ_p::init(conv<ZZ>(static_cast<unsigned long>(p)));
    const ZZ_pX a = random_ZZ_pX(3001), b = random_ZZ_pX(3000);
    WordPoly alone, shared;
    ASSERT_TRUE(try_euklid(alone, to_WordPoly(a), to_WordPoly(b), word_modulus(p)));
    Team team(1, 96, on_time);
    std::thread joiner;
    const EuklidStep step = [&](long degree, long) {
        if (degree == 2000 && !joiner.joinable())
            joiner = std::thread([&] { team.join(); });
    };
    ASSERT_TRUE(try_euklid(shared, to_WordPoly(a), to_WordPoly(b), word_modulus(p), step, &team));
    team.dismiss();
    ASSERT_TRUE(joiner.joinable());
    joiner.join();
    EXPECT_EQ(shared, alone);
    EXPECT_GT(team.shared_steps(), 2500u);
}

// A clock under which the owner always waits longer than its own part takes:
// the team is late at the first judged period's start (the third), and
// euklid works alone for 256 divisions, then 512, 1024, ..., sharing two
// periods and a step in between; the bits stay.
std::atomic<std::int64_t> ticks{0};
std::int64_t late_clock() {
    // The owner reads the clock when it reaches a period's start and when
    // its wait there ends: each wait takes 100, each period's own part 1.
    const std::int64_t t = ticks.fetch_add(1);
    return t / 2 * 101 + t % 2 * 100;
}

TEST(WordEuklid, AWavefrontThatKeepsComingLateGoesAlone) {
    SetSeed(to_ZZ(50));
    const std::uint64_t p = 2147483647;
    ZZ_p::init(conv<ZZ>(static_cast<unsigned long>(p)));
    const ZZ_pX a = random_ZZ_pX(3001), b = random_ZZ_pX(3000);
    WordPoly alone, shared;
    ASSERT_TRUE(try_euklid(alone, to_WordPoly(a), to_WordPoly(b), word_modulus(p)));
    Team team(2, 96, late_clock);
    ASSERT_TRUE(try_euklid(shared, to_WordPoly(a), to_WordPoly(b), word_modulus(p), {}, &team));
    EXPECT_EQ(shared, alone);
    // Wavefronts of 2 * 32 + 1 steps, at divisions 0, 321, 898 and 1987;
    // the next would be at 4100, past the end.
    EXPECT_EQ(team.shared_steps(), 4u * 65);
    EXPECT_FALSE(team.own_backoff().sharing());
}

// A step that throws inside a wavefront comes out of euklid; the team goes
// on sharing the next euklid's divisions.
TEST(WordEuklid, AStepThatThrowsInAWavefrontEndsEuklid) {
    SetSeed(to_ZZ(51));
    const std::uint64_t p = 2147483647;
    ZZ_p::init(conv<ZZ>(static_cast<unsigned long>(p)));
    const ZZ_pX a = random_ZZ_pX(2001), b = random_ZZ_pX(2000);
    Team team(3, 96, on_time);
    WordPoly x;
    const EuklidStep step = [](long degree, long) {
        if (degree == 1500)
            throw std::runtime_error("stop");
    };
    EXPECT_THROW(try_euklid(x, to_WordPoly(a), to_WordPoly(b), word_modulus(p), step, &team),
                 std::runtime_error);
    const std::uint64_t before = team.shared_steps();
    WordPoly alone, shared;
    ASSERT_TRUE(try_euklid(alone, to_WordPoly(a), to_WordPoly(b), word_modulus(p)));
    ASSERT_TRUE(try_euklid(shared, to_WordPoly(a), to_WordPoly(b), word_modulus(p), {}, &team));
    EXPECT_EQ(shared, alone);
    EXPECT_GT(team.shared_steps(), before + 1500);
}

// Multi-word residues share their divisions as words do: every kernel, at
// 2 and 9 limbs and more, and under a composite whose factor 1031 ends the
// sequence at some step of a wavefront.
TEST(MultiwordEuklid, AWavefrontGivesTheBitsOfOneThread) {
    SetSeed(to_ZZ(52));
    Team two(1, 96, on_time), five(4, 96, on_time);
    int stopped = 0;
    for (const ZZ &p : {power2_ZZ(127) - 1, power2_ZZ(521) - 1, 1031 * (power2_ZZ(127) - 1)})
        for (int pair = 0; pair < (p % 1031 == 0 ? 4 : 1); ++pair) {
            ZZ_p::init(p);
            const ZZ_pX a = random_ZZ_pX(900), b = random_ZZ_pX(899);
            for (const MultiwordKernel *k : testable_multiword_kernels()) {
                SCOPED_TRACE("p of " + std::to_string(NumBits(p)) + " bits, kernel " + k->name);
                const MultiwordModulus m = multiword_modulus(p, *k);
                ZZ_pX alone;
                const bool ok = try_euklid(alone, a, b, m);
                stopped += ok ? 0 : 1;
                for (Team *team : {&two, &five}) {
                    ZZ_pX shared;
                    EXPECT_EQ(try_euklid(shared, a, b, m, {}, team), ok);
                    EXPECT_EQ(shared, alone);
                }
            }
        }
    EXPECT_GT(stopped, 0);
    EXPECT_GT(two.shared_steps(), 1000u);
    EXPECT_GT(five.shared_steps(), 1000u);
}

// The library's callers who give NTL's thread boost threads (SetNumThreads)
// have euklid share its divisions among them, with the bits of one thread,
// on words, multi-word residues and NTL's word-size polynomials.
TEST(Euklid, TheLibrarysThreadBoostGivesTheBitsOfOneThread) {
    SetSeed(to_ZZ(53));
    const auto both = [](const auto &a, const auto &b) {
        SetNumThreads(1);
        const auto alone = euklid(a, b);
        SetNumThreads(4);
        const auto shared = euklid(a, b);
        SetNumThreads(1);
        EXPECT_EQ(shared, alone);
    };
    for (const ZZ &p : {to_ZZ(2147483647), power2_ZZ(127) - 1}) {
        ZZ_p::init(p);
        both(random_ZZ_pX(5001), random_ZZ_pX(5000));
    }
    zz_p::init(2147483647);
    both(random_zz_pX(5001), random_zz_pX(5000));
}

} // namespace
