// euklid on words, per kernel: against FLINT's classical Euclid
// (nmod_poly_gcd_euclidean) and NTL's classical Euclid on its word-size
// zz_pX (PlainGCD), side by side; and against the ceiling, the cost of its
// (n - 1)^2 multiply-subtracts at the kernel's speed on a row that stays in
// the first-level cache.
#include "compare.h"
#include "euklid/euklid.h"
#include "kernels/word/kernel.h"
#include "word/inverse_steps.h"
#include "word/wordmod.h"
#include "word_pairs.h"

#include <NTL/lzz_pX.h>
#include <benchmark/benchmark.h>
#if defined(POLYGCD_HAVE_FLINT)
#include <flint/nmod_poly.h>
#endif

#include <random>
#include <tuple>
#include <vector>

using namespace NTL;
using namespace polygcd;

namespace {

// The moduli, by index: 2^31 - 1, 2^60 - 93, 2^63 - 25 and 2^50 - 27, the
// largest prime below 2^50 (the top of the vector kernels' double and IFMA
// paths), all prime.
constexpr std::uint64_t moduli[] = {2147483647, (std::uint64_t{1} << 60) - 93,
                                    (std::uint64_t{1} << 63) - 25, (std::uint64_t{1} << 50) - 27};

// Kernels by index into built_kernels(); one the processor lacks is skipped.
const Kernel *kernel_or_skip(benchmark::State &state, long index) {
    const auto &kernels = built_kernels();
    const auto built = static_cast<long>(kernels.size());
    const Kernel *k = nullptr;
    if (index < built && find_kernel(kernels[index]->name) != nullptr)
        k = kernels[index];
    if (k == nullptr) {
        state.SkipWithError("this processor cannot run the kernel");
        return nullptr;
    }
    state.SetLabel(k->name);
    return k;
}

// How many kernels a benchmark family runs: the built ones.
long kernel_count() { return static_cast<long>(built_kernels().size()); }

std::pair<WordPoly, WordPoly> random_pair(long n, std::uint64_t p);

// What a benchmark with the arguments n, p, kernel works on; kernel is
// nullptr, and the benchmark skipped, where the processor cannot run it.
struct WordCase {
    const Kernel *kernel;
    long n;
    std::uint64_t p;
    WordPoly a, b;
};

WordCase word_case(benchmark::State &state) {
    WordCase c{
        kernel_or_skip(state, state.range(2)), state.range(0), moduli[state.range(1)], {}, {}};
    std::tie(c.a, c.b) = random_pair(c.n, c.p);
    return c;
}

std::pair<WordPoly, WordPoly> random_pair(long n, std::uint64_t p) {
    const auto length = static_cast<std::size_t>(n);
    return random_word_pair(length, length, static_cast<std::uint64_t>(n) * 31 + p, p);
}

// Seconds per multiply-subtract of k's fused row update on a 512-word row.
double row_cost(const Kernel &k, std::uint64_t p) {
    const std::size_t n = 512;
    WordPoly r(n), b(n + 1);
    std::mt19937_64 rng(p);
    for (auto &c : r)
        c = rng() % p;
    for (auto &c : b)
        c = rng() % p;
    const std::uint64_t q1 = rng() % p, q0 = rng() % p;
    const std::uint64_t q1s = shoup(q1, p), q0s = shoup(q0, p);
    const int calls = 4000;
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        const double t0 = thread_seconds();
        for (int i = 0; i < calls; ++i)
            k.submul2(r.data(), b.data(), b.data() + 1, n, q1, q1s, q0, q0s, p, nullptr);
        benchmark::DoNotOptimize(r.data());
        best = std::min(best, (thread_seconds() - t0) / (2.0 * n * calls));
    }
    return best;
}

void KernelRow(benchmark::State &state) {
    const Kernel *k = kernel_or_skip(state, state.range(0));
    const std::uint64_t p = moduli[state.range(1)];
    if (k == nullptr)
        return;
    double cost = 0;
    for (auto _ : state)
        cost = row_cost(*k, p);
    state.counters["ns_per_op"] = cost * 1e9;
}

void WordEuklidCeiling(benchmark::State &state) {
    const WordCase c = word_case(state);
    if (c.kernel == nullptr)
        return;
    const double ceiling = static_cast<double>(c.n - 1) * static_cast<double>(c.n - 1) *
                           row_cost(kernel_for(*c.kernel, c.p, c.n), c.p);
    double total = 0;
    for (auto _ : state) {
        WordPoly x;
        const double t0 = thread_seconds();
        try_euklid(x, c.a, c.b, word_modulus(c.p, *c.kernel));
        const double t = thread_seconds() - t0;
        total += t;
        state.SetIterationTime(t);
    }
    state.counters["ceiling_s"] = ceiling;
    state.counters["x_ceiling"] = total / static_cast<double>(state.iterations()) / ceiling;
}

// The fixed work of a division, without its rows: euklid with a kernel whose
// row updates do nothing, so what is left is the inverse of each divisor's
// leading coefficient, the quotient and the multipliers, and the loop's own
// bookkeeping. The remainders are then not the true ones, but their leading
// coefficients are as random, and each division still drops the degree by one.
void no_rows(std::uint64_t *, const std::uint64_t *, std::size_t, std::uint64_t, std::uint64_t,
             std::uint64_t) {}
void no_rows2(std::uint64_t *, const std::uint64_t *, const std::uint64_t *, std::size_t,
              std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t,
              InverseSteps *) {}
const Kernel rowless_kernel = {"rowless", 63, no_rows, no_rows2};

void DivisionFixedCost(benchmark::State &state) {
    const std::uint64_t p = moduli[state.range(0)];
    auto [a, b] = random_pair(state.range(1), p);
    long divisions = 0;
    const EuklidStep count = [&](long, long) { ++divisions; };
    double seconds = 0;
    for (auto _ : state) {
        WordPoly x;
        const double t0 = thread_seconds();
        try_euklid(x, a, b, word_modulus(p, rowless_kernel), count);
        seconds += thread_seconds() - t0;
        benchmark::DoNotOptimize(x.data());
    }
    state.counters["ns_per_division"] = seconds * 1e9 / static_cast<double>(divisions);
}

// Nanoseconds per inverse of a word, each taken from the one before, as each
// division's inverse waits on the division before: the latency a division
// cannot have less of when its row is too short to hide the inverse.
void InverseChain(benchmark::State &state) {
    const std::uint64_t p = moduli[state.range(0)];
    std::uint64_t a = 123456789 % p, x = 0;
    const int chain = 4096;
    double seconds = 0;
    for (auto _ : state) {
        const double t0 = thread_seconds();
        for (int i = 0; i < chain; ++i) {
            inv_mod(x, a, p);
            a = reduce_once(x + 48271, p);
            a += a == 0 ? 1 : 0;
        }
        seconds += thread_seconds() - t0;
    }
    benchmark::DoNotOptimize(a);
    state.counters["ns_per_inverse"] =
        seconds * 1e9 / (static_cast<double>(state.iterations()) * chain);
}

// Shoup's multiplier as euklid computed it before it had a reciprocal of p:
// an estimate in extended precision, then corrected.
std::uint64_t shoup_by_long_double(std::uint64_t q, std::uint64_t p, long double pinv) {
    const long double e = static_cast<long double>(q) * pinv * 0x1p64L;
    std::uint64_t s = e >= 0x1p64L ? ~std::uint64_t{0} : static_cast<std::uint64_t>(e);
    const uint128 target = static_cast<uint128>(q) << 64;
    uint128 product = static_cast<uint128>(s) * p;
    for (; product > target; product -= p)
        --s;
    for (; target - product >= p; product += p)
        ++s;
    return s;
}

// Nanoseconds per multiplier, each depending on the one before, as in a
// division: by the reciprocal against by long double, alternating.
void ShoupMultiplier(benchmark::State &state) {
    const std::uint64_t p = moduli[state.range(0)];
    const WordModulus by_p = word_modulus(p);
    const long double pinv = 1.0L / static_cast<long double>(p);
    std::mt19937_64 rng(p);
    std::vector<std::uint64_t> q(4096);
    for (auto &c : q)
        c = rng() % p;
    std::uint64_t sink = 0;
    compare(
        state, "reciprocal",
        [&] {
            for (std::uint64_t c : q)
                sink = shoup(c ^ (sink & 1), by_p);
        },
        "long_double",
        [&] {
            for (std::uint64_t c : q)
                sink = shoup_by_long_double(c ^ (sink & 1), p, pinv);
        });
    benchmark::DoNotOptimize(sink);
    state.counters["reciprocal_ns"] = state.counters["reciprocal_s"] * 1e9 / 4096;
    state.counters["long_double_ns"] = state.counters["long_double_s"] * 1e9 / 4096;
}

// A kernel as it was before its row updates took the steps of the next
// inverse: given them, it takes none, so they are all taken after the row.
const Kernel *stepless_base = nullptr;
void stepless_submul(std::uint64_t *r, const std::uint64_t *b, std::size_t n, std::uint64_t q,
                     std::uint64_t qs, std::uint64_t p) {
    stepless_base->submul(r, b, n, q, qs, p);
}
void stepless_submul2(std::uint64_t *r, const std::uint64_t *b1, const std::uint64_t *b0,
                      std::size_t n, std::uint64_t q1, std::uint64_t q1s, std::uint64_t q0,
                      std::uint64_t q0s, std::uint64_t p, InverseSteps *) {
    stepless_base->submul2(r, b1, b0, n, q1, q1s, q0, q0s, p, nullptr);
}
const Kernel stepless_kernel = {"stepless", 63, stepless_submul, stepless_submul2};

// euklid with the inverse taken inside the row pass against after it,
// alternating, on each kernel.
void HiddenInverse(benchmark::State &state) {
    const WordCase c = word_case(state);
    if (c.kernel == nullptr)
        return;
    const Kernel &k = kernel_for(*c.kernel, c.p, c.n);
    stepless_base = &k;
    WordPoly x, y;
    compare(
        state, "inside", [&] { try_euklid(x, c.a, c.b, word_modulus(c.p, k)); }, "after",
        [&] { try_euklid(y, c.a, c.b, word_modulus(c.p, stepless_kernel)); });
    WordPoly expected;
    try_euklid(expected, c.a, c.b, word_modulus(c.p, scalar_kernel));
    if (x != expected || y != expected)
        state.SkipWithError("a result differs from the scalar kernel's");
}

void WordEuklidVsPlainGCD(benchmark::State &state) {
    const WordCase c = word_case(state);
    if (c.kernel == nullptr)
        return;
    if (skipped_above_word_library(state, c.p))
        return;
    zz_p::init(static_cast<long>(c.p));
    zz_pX a1, b1, y;
    for (std::size_t i = 0; i < c.a.size(); ++i)
        SetCoeff(a1, static_cast<long>(i), static_cast<long>(c.a[i]));
    for (std::size_t i = 0; i < c.b.size(); ++i)
        SetCoeff(b1, static_cast<long>(i), static_cast<long>(c.b[i]));
    WordPoly x;
    compare(
        state, "euklid", [&] { try_euklid(x, c.a, c.b, word_modulus(c.p, *c.kernel)); }, "PlainGCD",
        [&] { PlainGCD(y, a1, b1); });
}

#if defined(POLYGCD_HAVE_FLINT)
void WordEuklidVsFlint(benchmark::State &state) {
    const WordCase c = word_case(state);
    if (c.kernel == nullptr)
        return;
    nmod_poly_t fa, fb, fy;
    nmod_poly_init(fa, c.p);
    nmod_poly_init(fb, c.p);
    nmod_poly_init(fy, c.p);
    for (std::size_t i = 0; i < c.a.size(); ++i)
        nmod_poly_set_coeff_ui(fa, static_cast<slong>(i), c.a[i]);
    for (std::size_t i = 0; i < c.b.size(); ++i)
        nmod_poly_set_coeff_ui(fb, static_cast<slong>(i), c.b[i]);
    WordPoly x;
    compare(
        state, "euklid", [&] { try_euklid(x, c.a, c.b, word_modulus(c.p, *c.kernel)); }, "flint",
        [&] { nmod_poly_gcd_euclidean(fy, fa, fb); });
    nmod_poly_clear(fa);
    nmod_poly_clear(fb);
    nmod_poly_clear(fy);
}
#endif

void kernels_and_moduli(benchmark::internal::Benchmark *b) {
    b->ArgNames({"kernel", "p"});
    for (long k = 0; k < kernel_count(); ++k)
        for (long p = 0; p < 3; ++p)
            b->Args({k, p});
}

void sizes_moduli_kernels(benchmark::internal::Benchmark *b) {
    b->ArgNames({"n", "p", "kernel"});
    for (long p = 0; p < 4; ++p)
        for (long n : {1000, 5000, 20000})
            for (long k = 0; k < kernel_count(); ++k)
                b->Args({n, p, k});
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

void small_sizes_moduli_kernels(benchmark::internal::Benchmark *b) {
    b->ArgNames({"n", "p", "kernel"});
    for (long p = 0; p < 3; ++p)
        for (long n : {100, 300, 1000, 5000})
            for (long k = 0; k < kernel_count(); ++k)
                b->Args({n, p, k});
    b->UseManualTime()->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(KernelRow)->Apply(kernels_and_moduli)->Iterations(1);
BENCHMARK(WordEuklidCeiling)->Apply(sizes_moduli_kernels);
BENCHMARK(DivisionFixedCost)
    ->ArgNames({"p", "n"})
    ->Args({0, 1000})
    ->Args({1, 1000})
    ->Args({2, 1000})
    ->Args({3, 1000});
BENCHMARK(InverseChain)->ArgName("p")->DenseRange(0, 3);
BENCHMARK(ShoupMultiplier)->ArgName("p")->DenseRange(0, 2)->UseManualTime();
BENCHMARK(HiddenInverse)->Apply(small_sizes_moduli_kernels);
BENCHMARK(WordEuklidVsPlainGCD)->Apply(sizes_moduli_kernels);
#if defined(POLYGCD_HAVE_FLINT)
BENCHMARK(WordEuklidVsFlint)->Apply(sizes_moduli_kernels);
#endif
