// The row update of a division alone and shared by a team of two, by row
// length: where sharing starts to pay is Team::default_split_from. Wall
// time, for the point of a team is the wall. kernel:0 is the kernel euklid
// takes for p here; kernel:1, where the processor runs it, the AVX2 kernel.
#include "euklid/euklid.h"
#include "kernels/word/kernel.h"
#include "process/team.h"
#include "word_pairs.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace polygcd;

namespace {

constexpr std::uint64_t p = 2147483647;

double wall_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A seeded pair of random polynomials, the second one coefficient shorter:
// every division of their sequence updates a row of about n coefficients.
void TeamRow(benchmark::State &state) {
    const long n = state.range(0);
    const auto [a, b] =
        random_word_pair(static_cast<std::size_t>(n) + 1, static_cast<std::size_t>(n),
                         static_cast<std::uint64_t>(n), p);
    const Kernel *chosen = state.range(1) == 1 ? find_kernel("avx2") : &kernel_for_modulus(p);
    if (chosen == nullptr) {
        state.SkipWithError("this processor cannot run the kernel");
        return;
    }
    const Kernel &k = *chosen;
    // Always sharing, on a clock under which every part is on time: what
    // is measured is the cost of sharing itself.
    Team two(1, 1, [] { return std::int64_t{0}; });
    double alone = 0, shared = 0;
    for (auto _ : state) {
        WordPoly x, y;
        const double t0 = wall_seconds();
        try_euklid(x, a, b, word_modulus(p, k));
        const double t1 = wall_seconds();
        try_euklid(y, a, b, word_modulus(p, k), {}, &two);
        const double t2 = wall_seconds();
        alone += t1 - t0;
        shared += t2 - t1;
        state.SetIterationTime(t2 - t0);
    }
    // Per division: the sequence of a random pair has about n of them, and
    // the rows shrink from n to 0, so the mean row is n / 2.
    const double divisions = static_cast<double>(state.iterations()) * static_cast<double>(n);
    state.counters["alone_us_per_division"] = alone / divisions * 1e6;
    state.counters["shared_us_per_division"] = shared / divisions * 1e6;
    state.counters["shared/alone"] = shared / alone;
    state.SetLabel(k.name);
}

} // namespace

BENCHMARK(TeamRow)
    ->ArgNames({"n", "kernel"})
    ->ArgsProduct({{1000, 2000, 4000, 8000, 16000, 32000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
