// euklid's divisions shared by a team as a wavefront, with no wake-up per
// division. On random inputs nearly every division has a quotient of degree
// 1, and its pass over the row is dividend[c] -= q1 divisor[c - 1] + q0
// divisor[c] for the columns c of [first, end). Each thread owns a block of
// those columns and runs its block of one division after another; the next
// division's quotient needs only the top coefficients of this one's
// remainder, so the thread of the top block (the team's owner) forms it
// from its top columns and publishes it before it does the rest of its
// block. A block takes step s once
//   - the quotient of step s is published,
//   - the block below has done the edges of step s - 1 (it wrote the
//     divisor's coefficients just below this block, which this block
//     reads), and
//   - the block above has done the edges of step s - 1 (it read this
//     block's top coefficient of the array that this step overwrites).
// Each lower block does its two edges first and counts the steps whose
// edges it has done; its neighbours spin on that count briefly, then yield.
// The top block does its bottom edge first too, then its top columns, and
// publishes the next step's record, with the step's number (which says its
// edge is done as well), in lines of its own; the middles come last, as
// nobody else reads or writes them at the steps the others may be at
// meanwhile (at most one apart). The blocks' edges follow the remainders
// down, at most a vector of 8 a step, so each block keeps reading only its
// own and its neighbours' columns.
//
// The division policy Wave, for the one kind of division it shares:
//   Record                                  what a step's blocks need: its
//                                           quotient and its end
//   std::size_t Record::end                 the pass's columns are [first, end)
//   static constexpr std::size_t first
//   static constexpr std::size_t lead_columns
//                                           the top block's columns before
//                                           the next record (enough to hide
//                                           an inverse taken alongside)
//   void pass(const Record &, std::uint64_t s, std::size_t lo, std::size_t hi)
//                                           a lower block's part of step s;
//                                           the block at first does the
//                                           columns below first too
//   bool top(const Record &, std::uint64_t s, std::size_t lo, Record &next)
//                                           the top columns [lo, end) of
//                                           step s, then the next step's
//                                           record, or false where that is
//                                           not a step of this kind
#pragma once

#include "process/team.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <thread>

namespace polygcd {

namespace wavefront {

// The most blocks a wavefront has, and the steps its records are kept for:
// a block is at most one step behind the block above it, so the bottom one
// is fewer than most_blocks steps behind the top.
constexpr unsigned most_blocks = 64;
constexpr std::uint64_t ring = std::uint64_t{2} * most_blocks;

// The columns at each edge of a block, and the fewest columns of a block:
// its edges fall 8 at a time, a block's top edge reads a column below it,
// and the top block reads a few columns below its quotient's.
constexpr std::size_t edge_columns = 16, smallest_block = 2 * edge_columns;

// The lower edge of block j of blocks over the columns [first, end): a
// multiple of 8 from first (whole vectors), falling by at most 8 when end
// falls by one.
inline std::size_t edge(std::size_t first, std::size_t end, unsigned j, unsigned blocks) {
    if (j == 0)
        return first;
    if (j == blocks)
        return end;
    return first + (end - first) * j / blocks / 8 * 8;
}

// The fewest columns of a block worth its neighbours' waits, by the team's
// shortest row worth sharing one by one: half of it.
inline std::size_t shortest_block(const Team &team) { return team.split_from() / 2; }

// How many blocks the columns [first, end) are shared into: as many as the
// team has threads, each of at least block_from columns.
inline unsigned blocks_for(std::size_t first, std::size_t end, std::size_t block_from,
                           unsigned threads) {
    const std::size_t per = std::max(block_from, smallest_block + 8);
    const std::size_t fit = end > first ? (end - first) / per : 0;
    return static_cast<unsigned>(std::min<std::size_t>({fit, threads, most_blocks}));
}

// Judged every window steps after the first warm_up: late where the owner
// waited for the block below longer than the steps would have taken it
// alone (blocks times its own parts), as where a worker has lost its core;
// then the team's own_backoff() keeps the owner alone for a while. A wait spins for
// spin_ns, then yields its core between looks.
constexpr int window = 8, warm_up = 4;
constexpr std::int64_t spin_ns = 20000;

// Waits until done() or stop(); returns whether done(). Spins, then yields
// (on the steady clock: the team's may be a test's script).
template <class Done, class Stop> bool wait_until(Done done, Stop stop) {
    std::int64_t start = 0;
    for (int i = 0;; ++i) {
        if (done())
            return true;
        if (stop())
            return false;
        if (i % 64 == 63) {
            const std::int64_t now = Team::steady_nanoseconds();
            if (start == 0)
                start = now;
            else if (now - start > spin_ns)
                std::this_thread::yield();
        }
        spin_pause();
    }
}

struct alignas(64) Count {
    std::atomic<std::uint64_t> steps{0};
};

template <class Wave> struct Run {
    using Record = typename Wave::Record;
    Wave &wave;
    Team &team;
    unsigned blocks;
    std::size_t block_from;
    // Step s's record, published by the top once step s - 1 is done: with
    // its step, in lines of its own, so a block waits on and reads one.
    struct alignas(64) Slot {
        std::atomic<std::uint64_t> step{~std::uint64_t{0}};
        Record record;
    };
    Count edges[most_blocks]; // of each lower block: the steps whose edges it has done
    Slot slots[ring];
    alignas(64) std::atomic<std::uint64_t> last{~std::uint64_t{0}};
    std::uint64_t steps = 0;  // taken, set by the owner at its end
    Record final_record{};    // the last step's
    std::exception_ptr error; // what the top's part raised

    Run(Wave &w, Team &t, unsigned b, std::size_t from, const Record &first)
        : wave(w), team(t), blocks(b), block_from(from) {
        slots[0].record = first;
        slots[0].step.store(0, std::memory_order_relaxed);
    }

    std::size_t edge_of(const Record &r, unsigned j) const {
        return edge(Wave::first, r.end, j, blocks);
    }

    // Block j < blocks - 1, on a worker: its edges first, which its
    // neighbours wait on, then its middle, which none of them reads or
    // writes at the steps they may be at meanwhile (at most one apart).
    void lower(unsigned j) {
        const unsigned top = blocks - 1;
        for (std::uint64_t s = 0;; ++s) {
            // All three read at once, so that their lines come in together.
            const auto ready = [&] {
                const bool published = slots[s % ring].step.load(std::memory_order_acquire) == s;
                const bool below =
                    j == 0 || edges[j - 1].steps.load(std::memory_order_acquire) >= s;
                // The top block publishes step s's record after its edge of
                // step s - 1: the record says both.
                const bool above =
                    j + 1 == top || edges[j + 1].steps.load(std::memory_order_acquire) >= s;
                return published & below & above;
            };
            const auto stopped = [&] { return last.load(std::memory_order_acquire) <= s; };
            if (!wait_until(ready, stopped))
                return;
            const Record r = slots[s % ring].record;
            const std::size_t lo = edge_of(r, j), hi = edge_of(r, j + 1);
            wave.pass(r, s, hi - edge_columns, hi);
            wave.pass(r, s, lo, lo + edge_columns);
            edges[j].steps.store(s + 1, std::memory_order_release);
            wave.pass(r, s, lo + edge_columns, hi - edge_columns);
        }
    }

    // The top block, on the owner, which decides when the wavefront ends:
    // where the next step is not of the wave's kind, where its blocks would
    // be too short or the team has changed size, or where the owner keeps
    // waiting on the others (a busy machine). Its bottom edge first, which
    // the block below waits on; then its top columns, lead_columns of them,
    // with the next step's quotient, which every block waits on; then the
    // rest.
    void top() {
        const unsigned below = blocks - 2, size = team.size();
        Backoff &backoff = team.own_backoff();
        std::int64_t waited = 0, own = 0, before = 0;
        bool late = false;
        for (std::uint64_t s = 0;; ++s) {
            wait_until([&] { return edges[below].steps.load(std::memory_order_acquire) >= s; },
                       [] { return false; });
            const std::int64_t ready = team.now();
            if (s == 0)
                before = ready;
            const Record r = slots[s % ring].record;
            const std::size_t lo = edge_of(r, blocks - 1), middle = lo + edge_columns;
            std::size_t lead = middle;
            if (r.end > middle + Wave::lead_columns)
                lead = std::max(middle,
                                (r.end - Wave::lead_columns - Wave::first) / 8 * 8 + Wave::first);
            wave.pass(r, s, lo, middle);
            Record next{};
            bool more = false;
            try {
                more = wave.top(r, s, lead, next);
            } catch (...) {
                // The lower blocks end after this step; the error goes on
                // once they have.
                error = std::current_exception();
            }
            more = more && !error && !late &&
                   blocks_for(Wave::first, next.end, block_from, size) >= blocks &&
                   team.size() == size;
            if (more) {
                Slot &slot = slots[(s + 1) % ring];
                slot.record = next;
                slot.step.store(s + 1, std::memory_order_release);
            } else {
                last.store(s + 1, std::memory_order_release);
            }
            if (!error)
                wave.pass(r, s, middle, lead);
            const std::int64_t after = team.now();
            if (!more) {
                final_record = r;
                steps = s + 1;
                return;
            }
            // The first steps wait on workers waking; from then on, windows.
            // A late window ends the wavefront after the step it has
            // published already.
            if (s >= warm_up) {
                waited += ready - before;
                own += after - ready;
            }
            before = after;
            if (s >= warm_up && (s - warm_up) % window == window - 1) {
                if (waited > static_cast<std::int64_t>(blocks) * own) {
                    backoff.late();
                    late = true;
                } else {
                    backoff.on_time();
                }
                waited = own = 0;
            }
        }
    }

    static void part(const void *job, unsigned part, unsigned parts) {
        auto &run = *static_cast<Run *>(const_cast<void *>(job));
        (void)parts;
        if (part == 0)
            run.top();
        else if (part < run.blocks)
            run.lower(run.blocks - 1 - part);
    }
};

} // namespace wavefront

// Runs steps of wave's kind from first as a wavefront of blocks blocks
// (2 <= blocks <= team.size()), each of at least block_from columns, for as
// long as they come; returns how many it took (at least 1) and leaves the
// last one's record in last.
template <class Wave>
std::uint64_t run_wavefront(Wave &wave, Team &team, unsigned blocks, std::size_t block_from,
                            const typename Wave::Record &first, typename Wave::Record &last) {
    wavefront::Run<Wave> run(wave, team, blocks, block_from, first);
    team.share(wavefront::Run<Wave>::part, &run);
    team.count_shared_steps(run.steps);
    if (run.error)
        std::rethrow_exception(run.error);
    last = run.final_record;
    return run.steps;
}

} // namespace polygcd
