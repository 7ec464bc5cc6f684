// euklid's divisions shared by a team as a wavefront, with no wake-up per
// division. On random inputs nearly every division has a quotient of degree
// 1, and its pass over the row is dividend[c] -= q1 divisor[c - 1] + q0
// divisor[c] for the columns c of [first, end). Each thread owns a block of
// those columns and runs its block of one division after another; the next
// division's quotient needs only the top coefficients of this one's
// remainder, so the thread of the top block (the team's owner) forms it
// from its top columns and publishes it before it does the rest of its
// block.
//
// A column takes only the column below it from the step before, so a block
// that copies the period columns below its own at some step can work them
// out itself for the next period steps, one fewer each step, without
// looking at the block below again: these ghost columns live in a strip of
// its own, with its own first columns on top, which go back to the rows.
// So the blocks meet only once a period: at the start of period p (step p *
// period) each block but the bottom one waits for the mailbox the block
// below has filled for it and takes it as its strip; then each block but
// the top fills its own mailbox for the block above (one of two, by p's
// parity) from its columns just below that block, and says so. Within a
// period a block waits only for the steps' records. The blocks' edges are
// set at each period's start from its first record, falling with the
// remainders; a block takes the columns its neighbour gave up once that
// neighbour's mailbox says it has done with them.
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
//   static constexpr std::size_t top_lift   the columns the top block has
//                                           fewer than each of the others,
//                                           for its work on the record (at
//                                           most half the shortest block)
//   void pass(const Record &, std::uint64_t s, std::size_t lo, std::size_t hi)
//                                           a block's part of step s; the
//                                           block at first does the columns
//                                           below first too
//   bool top(const Record &, std::uint64_t s, std::size_t lo, Record &next)
//                                           the top columns [lo, end) of
//                                           step s, then the next step's
//                                           record, or false where that is
//                                           not a step of this kind
//   Columns, Columns columns(std::size_t n) room for n columns of both rows
//   void save(Columns &to, std::size_t at, std::size_t lo, std::size_t n)
//                                           the rows' columns [lo, lo + n)
//                                           into to's [at, at + n)
//   void restore(std::size_t lo, const Columns &from, std::size_t at,
//                std::size_t n, std::uint64_t s)
//                                           back: of the row step s wrote
//   void pass(Columns &, const Record &, std::uint64_t s, std::size_t lo,
//             std::size_t hi)               step s on columns [lo, hi) of a
//                                           strip
// (WordRows below has the rows and strips of single words.)
#pragma once

#include "process/team.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <thread>
#include <vector>

namespace polygcd {

namespace wavefront {

// The most blocks a wavefront has.
constexpr unsigned most_blocks = 64;

// The steps between a block's looks at its lower neighbour, and so the ghost
// columns below a block. When the top block is in period p, so is every
// block (see start_period), done with the records before it: the records
// are kept for two periods.
constexpr std::uint64_t period = 32;
constexpr std::uint64_t ring = 2 * period;

// A block's strip: the ghost columns, then its own first two vectors; and
// the fewest columns of a block: an edge falls by less than period + 8 in a
// period, and the ghosts of the block above must lie in this block's
// columns of the period before, with room for a vector on top. One ghost
// more than a period needs makes the strip's pass, from its column 1, three
// turns of a kernel's 16 columns, with no tail.
//
// The strip's second vector goes back to the rows after each step, for the
// rows' part of the block, which starts above it; its first only at the end
// of a period or of the wavefront, as that one may share a cache line with
// the block below's top column, which that block writes at every step.
constexpr std::size_t vector_columns = 8, own_columns = 2 * vector_columns;
constexpr std::size_t ghost_columns = period + 1, strip_columns = ghost_columns + own_columns;
constexpr std::size_t smallest_block = 4 * period;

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

// Judged at each period's start from the third on: late where the owner
// waited there for the block below longer than window of its steps would
// have taken it alone (blocks times its own part of as many steps, from the
// period before), as where a worker has lost its core; then the team's
// own_backoff() keeps the owner alone for a while. The owner waits nowhere
// else, so it reads the clock only there: a read costs about 20 ns, a good
// part of a step of short rows. Its first wait, at the second period's
// start, is for workers that have woken and taken their columns meanwhile,
// and is not judged. A wait spins for spin_ns, then yields its core between
// looks.
constexpr std::int64_t window = 8;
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
    std::atomic<std::uint64_t> value{0};
};

// The rows of a policy whose residues are single 64-bit words, x[s % 2] the
// one step s writes, and its strips' columns of both.
struct WordRows {
    struct Columns {
        std::vector<std::uint64_t> x[2];
    };
    std::uint64_t *x[2];

    static Columns columns(std::size_t n) {
        return {{std::vector<std::uint64_t>(n), std::vector<std::uint64_t>(n)}};
    }
    void save(Columns &to, std::size_t at, std::size_t lo, std::size_t n) const {
        for (int i = 0; i < 2; ++i)
            std::copy_n(x[i] + lo, n, to.x[i].begin() + static_cast<std::ptrdiff_t>(at));
    }
    void restore(std::size_t lo, const Columns &from, std::size_t at, std::size_t n,
                 std::uint64_t s) const {
        std::copy_n(from.x[s % 2].begin() + static_cast<std::ptrdiff_t>(at), n, x[s % 2] + lo);
    }
};

template <class Wave> struct Run {
    using Record = typename Wave::Record;
    using Columns = typename Wave::Columns;
    Wave &wave;
    Team &team;
    unsigned blocks;
    std::size_t block_from, lift;
    // Step s's record, published by the top in step s - 1, once its top
    // columns are done: with its step, in lines of its own, so a block waits
    // on and reads one.
    struct alignas(64) Slot {
        std::atomic<std::uint64_t> step{~std::uint64_t{0}};
        Record record;
    };
    Slot slots[ring];
    // Of each block but the top: the period whose mailbox it has filled for
    // the block above.
    Count filled[most_blocks];
    std::vector<Columns> mailboxes; // two for each block but the top, by period parity
    alignas(64) std::atomic<std::uint64_t> last{~std::uint64_t{0}};
    std::uint64_t steps = 0;  // taken, set by the owner at its end
    Record final_record{};    // the last step's
    std::exception_ptr error; // what the top's part raised

    Run(Wave &w, Team &t, unsigned b, std::size_t from, const Record &first)
        : wave(w), team(t), blocks(b), block_from(from),
          lift(std::min(Wave::top_lift, std::max(from, smallest_block + 8) / 2)) {
        slots[0].record = first;
        slots[0].step.store(0, std::memory_order_relaxed);
        // The mailboxes of period 0, before any block has begun.
        mailboxes.reserve(2 * std::size_t{blocks - 1});
        for (unsigned j = 0; j + 1 < blocks; ++j) {
            mailboxes.push_back(wave.columns(strip_columns));
            mailboxes.push_back(wave.columns(strip_columns));
            wave.save(mailbox(j, 0), 0, edge_of(first, j + 1) - ghost_columns, ghost_columns);
        }
    }

    // The top block lift columns lighter than each of the others, for its
    // extra work; lift is the same for the whole wavefront, so the edges
    // still fall with the remainders.
    std::size_t edge_of(const Record &r, unsigned j) const {
        return j == blocks ? r.end : edge(Wave::first, r.end + lift, j, blocks);
    }

    const Record &record_of(std::uint64_t s) const { return slots[s % ring].record; }
    // Block j's mailbox of period p, for the block above.
    Columns &mailbox(unsigned j, std::uint64_t p) { return mailboxes[2 * std::size_t{j} + p % 2]; }

    // The start of period p at step s, for block j, whose edges r gives:
    // its strip from below (none for the bottom block), then its mailbox
    // for the block above. In that order, a block that has filled its
    // mailbox of period p has every block below it in period p too; so the
    // top in period p has every block there. Our mailbox of period p - 2 is
    // free: the record of this step came from the top in period p - 1, when
    // the block above had taken that of period p - 1. Returns false where
    // the wavefront has ended meanwhile.
    bool start_period(unsigned j, std::uint64_t s, const Record &r, Columns *&strip) {
        const std::uint64_t p = s / period;
        if (j > 0) {
            if (!wait_until(
                    [&] { return filled[j - 1].value.load(std::memory_order_acquire) >= p; },
                    [&] { return last.load(std::memory_order_acquire) <= s; }))
                return false;
            strip = &mailbox(j - 1, p);
            wave.save(*strip, ghost_columns, edge_of(r, j), own_columns);
        }
        if (j + 1 < blocks && p > 0) {
            wave.save(mailbox(j, p), 0, edge_of(r, j + 1) - ghost_columns, ghost_columns);
            filled[j].value.store(p, std::memory_order_release);
        }
        return true;
    }

    // Step s on the strip, and its own columns back to the rows at lo: the
    // second vector now, both at the period's end. Its ghosts are good from
    // column s % period + 1 on; those below it are worked out too, in whole
    // turns of the kernel, and stay below the good ones, which take only
    // the column below them from the step before.
    void strip_step(Columns &strip, const Record &r, std::uint64_t s, std::size_t lo) {
        wave.pass(strip, r, s, 1, strip_columns);
        if (s % period == period - 1)
            restore_strip(strip, s, lo);
        else
            wave.restore(lo + vector_columns, strip, ghost_columns + vector_columns, vector_columns,
                         s);
    }
    // Both vectors of both rows, as step s left them.
    void restore_strip(const Columns &strip, std::uint64_t s, std::size_t lo) {
        wave.restore(lo, strip, ghost_columns, own_columns, s);
        wave.restore(lo, strip, ghost_columns, own_columns, s + 1);
    }

    // Block j < blocks - 1, on a worker.
    void lower(unsigned j) {
        Columns *strip = nullptr;
        std::size_t lo = 0, hi = 0;
        for (std::uint64_t s = 0;; ++s) {
            const auto stopped = [&] { return last.load(std::memory_order_acquire) <= s; };
            if (!wait_until(
                    [&] { return slots[s % ring].step.load(std::memory_order_acquire) == s; },
                    stopped)) {
                if (strip != nullptr)
                    restore_strip(*strip, s - 1, lo);
                return;
            }
            const Record r = record_of(s);
            if (s % period == 0) {
                lo = edge_of(r, j);
                hi = edge_of(r, j + 1);
                // The last period's end put the strip back.
                if (!start_period(j, s, r, strip))
                    return;
            }
            if (j == 0) {
                wave.pass(r, s, lo, hi);
            } else {
                strip_step(*strip, r, s, lo);
                wave.pass(r, s, lo + own_columns, hi);
            }
        }
    }

    // The top block, on the owner, which decides when the wavefront ends:
    // where the next step is not of the wave's kind, where its blocks would
    // be too short or the team has changed size, or where the owner keeps
    // waiting on the others (a busy machine). Its top columns first,
    // lead_columns of them, with the next step's record; then the rest.
    void top() {
        const unsigned size = team.size();
        Backoff &backoff = team.own_backoff();
        std::int64_t ready = 0; // when the owner's part of this period began
        bool late = false;
        Columns *strip = nullptr;
        std::size_t lo = 0;
        for (std::uint64_t s = 0;; ++s) {
            const Record r = record_of(s);
            if (s % period == 0) {
                lo = edge_of(r, blocks - 1);
                const std::int64_t arrived = team.now();
                start_period(blocks - 1, s, r, strip);
                const std::int64_t own = arrived - ready;
                ready = team.now();
                // A late period ends the wavefront with this step.
                if (s >= 2 * period) {
                    if ((ready - arrived) * static_cast<std::int64_t>(period) >
                        static_cast<std::int64_t>(blocks) * window * own) {
                        backoff.late();
                        late = true;
                    } else {
                        backoff.on_time();
                    }
                }
            }
            const std::size_t middle = lo + own_columns;
            std::size_t lead = middle;
            if (r.end > middle + Wave::lead_columns)
                lead = std::max(middle,
                                (r.end - Wave::lead_columns - Wave::first) / 8 * 8 + Wave::first);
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
            if (!error) {
                strip_step(*strip, r, s, lo);
                wave.pass(r, s, middle, lead);
            }
            if (!more) {
                if (!error)
                    restore_strip(*strip, s, lo);
                final_record = r;
                steps = s + 1;
                return;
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
