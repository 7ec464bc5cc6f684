// euklid against the library's classical Euclid (PlainGCD) and its fast GCD,
// and the growth of euklid and GCD with the size.
#include "compare.h"
#include "euklid.h"

#include <NTL/ZZ_pX.h>
#include <benchmark/benchmark.h>

using namespace NTL;
using namespace polygcd;

namespace {

// The moduli: index 0 is the 31-bit prime 2^31 - 1, index 1 the 61-bit prime
// 2^61 - 1.
const ZZ &modulus(long index) {
    static const ZZ p31 = to_ZZ(2147483647L), p61 = to_ZZ(2305843009213693951L);
    return index == 0 ? p31 : p61;
}

// A seeded random pair with n coefficients each, under modulus(index).
void random_pair(ZZ_pX &a, ZZ_pX &b, long n, long index) {
    ZZ_p::init(modulus(index));
    SetSeed(to_ZZ(n * 10 + index));
    random(a, n);
    random(b, n);
}

void EuklidVsPlainGCD(benchmark::State &state) {
    ZZ_pX a, b, x, y;
    random_pair(a, b, state.range(0), state.range(1));
    compare(
        state, "euklid", [&] { euklid(x, a, b); }, "PlainGCD", [&] { PlainGCD(y, a, b); });
}

void EuklidVsGCD(benchmark::State &state) {
    ZZ_pX a, b, x, y;
    random_pair(a, b, state.range(0), state.range(1));
    compare(
        state, "euklid", [&] { euklid(x, a, b); }, "GCD", [&] { GCD(y, a, b); });
}

void EuklidGrowth(benchmark::State &state) {
    ZZ_pX a, b, x;
    random_pair(a, b, state.range(0), 0);
    for (auto _ : state)
        euklid(x, a, b);
    state.SetComplexityN(state.range(0));
}

void GCDGrowth(benchmark::State &state) {
    ZZ_pX a, b, x;
    random_pair(a, b, state.range(0), 0);
    for (auto _ : state)
        GCD(x, a, b);
    state.SetComplexityN(state.range(0));
}

constexpr long sizes[] = {250, 500, 1000, 2000, 4000, 8000};

void sizes_and_moduli(benchmark::internal::Benchmark *b) {
    b->ArgNames({"n", "p61"});
    for (long index : {0, 1})
        for (long n : sizes)
            b->Args({n, index});
}

void growth_sizes(benchmark::internal::Benchmark *b) {
    for (long n : sizes)
        b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(EuklidVsPlainGCD)
    ->Apply(sizes_and_moduli)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(EuklidVsGCD)->Apply(sizes_and_moduli)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(EuklidGrowth)->Apply(growth_sizes)->Complexity(benchmark::oNSquared);
BENCHMARK(GCDGrowth)->Apply(growth_sizes)->Complexity(benchmark::oNLogN);
