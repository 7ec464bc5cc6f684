// A team of threads that share euklid's work: the thread that runs euklid
// hands a job out in parts (a row of a division, or a wavefront of many
// divisions, euklid/wavefront.h), works on the first itself, and goes on
// when all parts are done. Waiting threads spin briefly, then sleep, so that
// a wait costs little processor time.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace polygcd {

// When a team shares its jobs and when its owner works alone: after a late
// job, alone for first_alone jobs, twice that after the next late one, up to
// most_alone; a job on time starts the count again. The first warm_up jobs
// shared, at the start and after each while alone, are not judged: their
// parts come late from workers that slept and from rows the owner alone had
// in its cache.
class Backoff {
  public:
    static constexpr int first_alone = 256, most_alone = 1 << 16, warm_up = 4;

    // Whether the next job is shared; when it is not, counts it as one alone.
    bool share_next() {
        if (alone_for_ == 0)
            return true;
        if (--alone_for_ == 0)
            warming_ = warm_up;
        return false;
    }
    // Whether the job being shared is judged (past the warm-up); counts it.
    bool judged() {
        if (warming_ == 0)
            return true;
        --warming_;
        return false;
    }
    void late() {
        alone_for_ = next_alone_;
        next_alone_ = std::min(2 * next_alone_, most_alone);
    }
    void on_time() { next_alone_ = first_alone; }
    bool sharing() const { return alone_for_ == 0; }

  private:
    int alone_for_ = 0, next_alone_ = first_alone, warming_ = warm_up;
};

class Team {
  public:
    // One part of a job: part is 0 .. parts - 1.
    using Work = void (*)(const void *job, unsigned part, unsigned parts);

    // Nanoseconds from some fixed point; the team times its jobs on it.
    using Clock = std::int64_t (*)();
    static std::int64_t steady_nanoseconds();

    // Starts workers threads, or as many as the system lets it start; the
    // thread that calls run() is one more. Rows shorter than split_from are
    // not worth sharing (split_from()). clock stands in for the steady clock
    // in the tests.
    explicit Team(unsigned workers, std::size_t split_from = default_split_from,
                  Clock clock = steady_nanoseconds);
    Team(const Team &) = delete;
    Team &operator=(const Team &) = delete;
    // Stops the workers (and lets a joined thread return).
    ~Team();

    // Runs work(job, part, parts) for every part, part 0 on the calling
    // thread, the others on the workers and any thread that joined; returns
    // when all are done. parts is the team's size when run() is called, or 1
    // while the team works alone: when the other parts keep coming late (a
    // busy machine, whose other processes hold the cores), waiting for them
    // costs more than they save, so the calling thread runs whole jobs for a
    // while, then tries sharing again, waiting longer each time it is late.
    void run(Work work, const void *job);

    // Whether the next run() shares its job; how many jobs it has shared.
    // Late: the calling thread waited for the others more than twice as
    // long as its own part took (bench/HISTORY.md, section 24); then
    // Backoff's counts.
    bool sharing() const { return backoff_.sharing(); }
    std::size_t shared_jobs() const { return shared_jobs_; }

    // Runs work(job, part, parts) for every part as run() does, always
    // shared and never judged: for a job whose parts wait on each other and
    // judge their own lateness (euklid/wavefront.h). parts is the team's
    // size when it is called.
    void share(Work work, const void *job);

    // The clock the team was given, and the back-off of the jobs that
    // judge themselves.
    std::int64_t now() const { return clock_(); }
    Backoff &own_backoff() { return own_backoff_; }
    // The steps such jobs took in all, as they count them.
    void count_shared_steps(std::uint64_t steps) { shared_steps_ += steps; }
    std::uint64_t shared_steps() const { return shared_steps_; }

    // The calling thread joins the team and works on its jobs until
    // dismiss() (or the destructor). For a thread that has finished its own
    // work while the team's owner still runs.
    void join();

    // Ends join(): the joined thread returns once it has left any job.
    void dismiss();

    // How many threads share each job now: 1 + workers + any joined. Read
    // without a lock, by the owner between jobs.
    unsigned size() const { return 1 + worker_count_ + joined_.load(std::memory_order_relaxed); }

    // The shortest row worth sharing: below it, handing a row out and
    // waiting for its parts costs more than the parts save (TeamRow,
    // bench/HISTORY.md, section 8).
    std::size_t split_from() const { return split_from_; }
    static constexpr std::size_t default_split_from = 4096;

  private:
    void serve(unsigned index, std::uint64_t seen);
    void wait_for_job(std::uint64_t &seen, bool joiner);
    unsigned post(Work work, const void *job);
    void wait_for_parts();

    std::size_t split_from_;
    Clock clock_;
    Backoff backoff_, own_backoff_;
    std::size_t shared_jobs_ = 0;
    std::uint64_t shared_steps_ = 0;
    unsigned worker_count_; // workers_.size(), fixed under mutex_ before any serves
    std::vector<std::thread> workers_;
    mutable std::mutex mutex_;
    std::condition_variable job_posted_, job_done_;
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<int> pending_{0};
    std::atomic<int> sleepers_{0};
    std::atomic<bool> owner_sleeping_{false};
    std::atomic<bool> stop_{false};
    std::atomic<bool> dismissed_{false};
    std::atomic<unsigned> joined_{0};
    // The job being run, set under mutex_ before generation_ moves.
    Work work_ = nullptr;
    const void *job_ = nullptr;
    unsigned parts_ = 1;
};

// A spinning thread's pause between looks: the processor's hint where it
// has one, which frees the core's other thread and saves power, else a
// yield.
inline void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Part part of parts of a job of n items, as Team::run hands parts out:
// contiguous, each but the last a multiple of align items (so that a vector
// kernel's parts run whole vectors), together every item once; a part may
// be empty where n is small.
struct PartRange {
    std::size_t begin, end;
};
inline PartRange part_of(std::size_t n, unsigned part, unsigned parts, std::size_t align) {
    const std::size_t share = (n + parts - 1) / parts, chunk = (share + align - 1) / align * align;
    const std::size_t begin = std::min(n, chunk * part);
    return {begin, std::min(n, begin + chunk)};
}

// The processors this process may run on (sched_getaffinity: taskset and
// container limits count), at least 1.
unsigned available_processors();

// Whether the process's limits on its address space and data (ulimit -v,
// -d) leave room for threads beside it, each with its stack (the stack
// limit, 8 MiB where there is none) and an allocation arena (64 MiB of
// address space), and for two computations at once of working_bytes each.
// A library allocation that fails ends the run, so where the room may be
// short, the computations go one after the other. used_bytes is what the
// process takes now (in_use_bytes()); limits() reads the limit, both
// seams for tests.
struct MemoryLimits {
    std::uint64_t address_space = ~std::uint64_t{0}; // no limit
    std::uint64_t data = ~std::uint64_t{0};
    std::uint64_t stack = ~std::uint64_t{0};
};
MemoryLimits memory_limits();
std::uint64_t in_use_bytes();
bool room_for_threads(unsigned threads, std::uint64_t working_bytes, const MemoryLimits &limits,
                      std::uint64_t used_bytes);
bool room_for_threads(unsigned threads, std::uint64_t working_bytes);

} // namespace polygcd
