// Side-by-side timing of two ways of doing the same work, for benchmarks
// whose point is the ratio: the two alternate within each iteration, so a
// noisy machine slows both alike.
#pragma once

#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

inline double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline void nothing() {}

// Runs first() and then second() once per iteration, each timed in thread
// CPU time, and reports the mean seconds of each and the ratio first/second
// as counters named after them; setup() runs untimed before each iteration.
// The benchmark must use UseManualTime().
template <typename First, typename Second, typename Setup = void (*)()>
void compare(benchmark::State &state, const std::string &first_name, First first,
             const std::string &second_name, Second second, Setup setup = nothing) {
    double first_total = 0, second_total = 0;
    for (auto _ : state) {
        setup();
        const double t0 = thread_seconds();
        first();
        const double t1 = thread_seconds();
        second();
        const double t2 = thread_seconds();
        first_total += t1 - t0;
        second_total += t2 - t1;
        state.SetIterationTime(t2 - t0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters[first_name + "_s"] = first_total / n;
    state.counters[second_name + "_s"] = second_total / n;
    state.counters[first_name + "/" + second_name] = first_total / second_total;
}
