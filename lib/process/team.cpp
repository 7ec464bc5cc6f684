#include "process/team.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>
#include <sched.h>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

namespace polygcd {

namespace {

// How long a waiting thread spins before it sleeps: about the time of a
// row of a few thousand coefficients, so that between the divisions of a
// long sequence nobody sleeps, and an idle team costs nothing.
constexpr int spins = 4000;

} // namespace

std::int64_t Team::steady_nanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Team::Team(unsigned workers, std::size_t split_from, Clock clock)
    : split_from_(split_from), clock_(clock), worker_count_(workers) {
    // A thread the system cannot start (a process or memory limit) leaves a
    // smaller team, which gives the same bits; the workers started so far
    // learn the team's size under the lock before they serve.
    const std::lock_guard<std::mutex> lock(mutex_);
    try {
        workers_.reserve(workers);
        // Part 0 is for the caller of run(), so workers count from 1. Having seen generation 0, a
        // worker still takes a job that was posted before it began to wait.
        for (unsigned i = 0; i < workers; ++i)
            workers_.emplace_back([this, i] { serve(i + 1, 0); });
    } catch (const std::system_error &) {
    } catch (const std::bad_alloc &) {
    }
    worker_count_ = static_cast<unsigned>(workers_.size());
}

Team::~Team() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, so that a worker cannot test the flags, miss the notification and
        // then go to sleep.
        stop_ = true;
        dismissed_ = true;
    }
    job_posted_.notify_all();
    for (std::thread &t : workers_)
        t.join();
}

unsigned Team::post(Work work, const void *job) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const unsigned parts = 1 + worker_count_ + joined_;
    work_ = work;
    job_ = job;
    parts_ = parts;
    pending_ = static_cast<int>(parts) - 1;
    ++generation_;
    if (sleepers_ > 0)
        job_posted_.notify_all();
    shared_jobs_ += parts > 1 ? 1 : 0;
    return parts;
}

void Team::wait_for_parts() {
    for (int i = 0; i < spins && pending_ != 0; ++i)
        spin_pause();
    if (pending_ != 0) {
        std::unique_lock<std::mutex> lock(mutex_);
        owner_sleeping_ = true;
        job_done_.wait(lock, [this] { return pending_ == 0; });
        owner_sleeping_ = false;
    }
}

void Team::share(Work work, const void *job) {
    work(job, 0, post(work, job));
    wait_for_parts();
}

void Team::run(Work work, const void *job) {
    if (!backoff_.share_next()) {
        work(job, 0, 1);
        return;
    }
    const bool judged = backoff_.judged();
    const unsigned parts = post(work, job);
    const std::int64_t start = clock_();
    work(job, 0, parts);
    const std::int64_t own_done = clock_();
    wait_for_parts();
    const std::int64_t all_done = clock_();
    // The first jobs shared after a while alone are not judged: their parts
    // are late from workers waking and from rows in the calling thread's
    // cache, not from a busy machine.
    if (!judged)
        return;
    if (all_done - own_done > 2 * (own_done - start))
        backoff_.late();
    else
        backoff_.on_time();
}

void Team::wait_for_job(std::uint64_t &seen, bool joiner) {
    const auto woken = [&] { return generation_ != seen || stop_ || (joiner && dismissed_); };
    for (int i = 0; i < spins && !woken(); ++i)
        spin_pause();
    std::unique_lock<std::mutex> lock(mutex_);
    if (!woken()) {
        ++sleepers_;
        job_posted_.wait(lock, woken);
        --sleepers_;
    }
}

void Team::serve(unsigned index, std::uint64_t seen) {
    bool joiner = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        joiner = index > worker_count_;
    }
    for (;;) {
        wait_for_job(seen, joiner);
        if (stop_ || (joiner && dismissed_))
            return;
        const std::uint64_t generation = generation_.load(std::memory_order_acquire);
        if (generation == seen)
            continue;
        // The job was set before its generation moved, and stays until
        // every part is done: read without the lock, which every worker
        // would otherwise take in turn at every job.
        seen = generation;
        const Work work = work_;
        const void *job = job_;
        const unsigned parts = parts_;
        if (index >= parts)
            continue; // joined after the job was handed out
        work(job, index, parts);
        if (pending_.fetch_sub(1) == 1 && owner_sleeping_) {
            const std::lock_guard<std::mutex> lock(mutex_);
            job_done_.notify_one();
        }
    }
}

void Team::join() {
    std::uint64_t seen = 0;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (dismissed_)
            return;
        // Joining and reading the generation under one lock makes the next job the first that
        // counts this thread among its parts.
        joined_ = 1;
        seen = generation_;
    }
    serve(worker_count_ + 1, seen);
    const std::lock_guard<std::mutex> lock(mutex_);
    joined_ = 0;
}

void Team::dismiss() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        dismissed_ = true;
    }
    job_posted_.notify_all();
}

unsigned available_processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    const int n = CPU_COUNT(&set);
    return n > 0 ? static_cast<unsigned>(n) : 1;
}

namespace {

std::uint64_t limit_of(int resource) {
    rlimit r{};
    if (getrlimit(resource, &r) != 0 || r.rlim_cur == RLIM_INFINITY)
        return ~std::uint64_t{0};
    return r.rlim_cur;
}

} // namespace

MemoryLimits memory_limits() {
    return {limit_of(RLIMIT_AS), limit_of(RLIMIT_DATA), limit_of(RLIMIT_STACK)};
}

std::uint64_t in_use_bytes() {
    // The first number of /proc/self/statm is the address space in pages.
    std::FILE *f = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (f != nullptr) {
        if (std::fscanf(f, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

bool room_for_threads(unsigned threads, std::uint64_t working_bytes, const MemoryLimits &limits,
                      std::uint64_t used_bytes) {
    const std::uint64_t none = ~std::uint64_t{0};
    const std::uint64_t limit = std::min(limits.address_space, limits.data);
    if (limit == none)
        return true;
    const std::uint64_t mib = std::uint64_t{1} << 20;
    const std::uint64_t stack = limits.stack == none ? 8 * mib : limits.stack;
    // Kept in long double: a stack limit near 2^64 must not wrap.
    const long double need = static_cast<long double>(threads) * (stack + 64.0L * mib) +
                             2.0L * working_bytes + used_bytes;
    return need <= static_cast<long double>(limit);
}

bool room_for_threads(unsigned threads, std::uint64_t working_bytes) {
    // What the process takes is read only where a limit makes it count.
    const MemoryLimits limits = memory_limits();
    if (std::min(limits.address_space, limits.data) == ~std::uint64_t{0})
        return true;
    return room_for_threads(threads, working_bytes, limits, in_use_bytes());
}

} // namespace polygcd
