// The row update of a division alone and shared by a team of two, by row
// length: where sharing starts to pay is Team::default_split_from. Wall
// time, for the point of a team is the wall. kernel:0 is the kernel euklid
// takes for p here; kernel:1, where the processor runs it, the AVX2 kernel.
#include "euklid/euklid.h"
#include "kernels/word/kernel.h"
#include "process/team.h"
#include "run_child.h"
#include "word_pairs.h"

#include <benchmark/benchmark.h>

#include <NTL/ZZ_pX.h>

#include <chrono>
#include <ctime>
#include <vector>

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
    const Kernel *chosen = state.range(1) == 1
                               ? find_kernel("avx2")
                               : &kernel_for_modulus(p, static_cast<std::size_t>(n));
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

double processor_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// euklid alone against euklid with a team of threads (the wavefront), on a
// seeded pair of n and n - 1 coefficients, alternating: the medians of the
// iterations' speed-ups of the wall and of their processor time against one
// thread's. On the machine's real clock, as polygcd runs it; nothing pinned.
// split_from is the team's shortest row worth sharing, and so twice the
// wavefront's shortest block.
void euklid_threads(benchmark::State &state, std::size_t split_from) {
    const long n = state.range(0), bits = state.range(1);
    const auto threads = static_cast<unsigned>(state.range(2));
    const char *p = bits == 31   ? "2147483647"
                    : bits == 63 ? "9223372036854775783"
                                 : "170141183460469231731687303715884105727";
    NTL::ZZ_p::init(NTL::conv<NTL::ZZ>(p));
    NTL::SetSeed(NTL::conv<NTL::ZZ>(n));
    const NTL::ZZ_pX a = NTL::random_ZZ_pX(n), b = NTL::random_ZZ_pX(n - 1);
    Team team(threads - 1, split_from);
    // Each iteration's own ratios, whose medians a slow moment of a shared
    // machine moves least.
    std::vector<double> alone, speed_up, processor;
    for (auto _ : state) {
        NTL::ZZ_pX x, y;
        const double w0 = wall_seconds(), c0 = processor_seconds();
        try_euklid(x, a, b, EuklidStep{});
        const double w1 = wall_seconds(), c1 = processor_seconds();
        try_euklid(y, a, b, EuklidStep{}, &team);
        const double w2 = wall_seconds(), c2 = processor_seconds();
        if (x != y)
            state.SkipWithError("a team gave other bits");
        alone.push_back(w1 - w0);
        speed_up.push_back((w1 - w0) / (w2 - w1));
        processor.push_back((c2 - c1) / (c1 - c0));
        state.SetIterationTime(w2 - w0);
    }
    state.counters["alone_s"] = median(alone);
    state.counters["speed_up"] = median(speed_up);
    state.counters["processor/alone"] = median(processor);
}

void EuklidThreads(benchmark::State &state) { euklid_threads(state, Team::default_split_from); }

// The same with the wavefront's shortest block as the fourth argument: what
// longer blocks give and take at 2^31 - 1.
void EuklidThreadsByBlock(benchmark::State &state) {
    euklid_threads(state, 2 * static_cast<std::size_t>(state.range(3)));
}

} // namespace

BENCHMARK(EuklidThreads)
    ->ArgNames({"n", "bits", "threads"})
    ->ArgsProduct({{20000, 100000}, {31, 63, 127}, {2, 4, 8}})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(EuklidThreadsByBlock)
    ->ArgNames({"n", "bits", "threads", "block"})
    ->ArgsProduct({{20000}, {31}, {4, 8}, {2048, 4096, 6144, 8192}})
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(TeamRow)
    ->ArgNames({"n", "kernel"})
    ->ArgsProduct({{1000, 2000, 4000, 8000, 16000, 32000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
