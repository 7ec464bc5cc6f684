// The row update of a division alone and shared by a team of two, by row
// length: where sharing starts to pay is Team::default_split_from. Wall
// time, for the point of a team is the wall.
#include "euklid.h"
#include "kernel.h"
#include "team.h"
#include "wordmod.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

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
    std::mt19937_64 rng(static_cast<std::uint64_t>(n));
    WordPoly a(static_cast<std::size_t>(n) + 1), b(static_cast<std::size_t>(n));
    for (auto &c : a)
        c = rng() % p;
    for (auto &c : b)
        c = rng() % p;
    normalize(a);
    normalize(b);
    Team two(1, 1);
    const Kernel &k = kernel_for_modulus(p);
    double alone = 0, shared = 0;
    for (auto _ : state) {
        WordPoly x, y;
        const double t0 = wall_seconds();
        euklid(x, a, b, p, k);
        const double t1 = wall_seconds();
        euklid(y, a, b, p, k, {}, &two);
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
    ->ArgName("n")
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->Arg(32000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
