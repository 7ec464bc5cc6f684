// euklid, called on the library's ZZ_pX as a caller of the library would,
// against the library's classical Euclid on ZZ_pX (PlainGCD) and its fast
// GCD, and the growth of euklid and GCD with the size.
#include "compare.h"
#include "euklid/euklid.h"

#include <NTL/ZZ_pX.h>
#include <benchmark/benchmark.h>

using namespace NTL;
using namespace polygcd;

namespace {

// The moduli by their width in bits: 31 is the prime 2^31 - 1, 61 the prime
// 2^61 - 1.
const ZZ &modulus(long bits) {
    static const ZZ p31 = to_ZZ(2147483647L), p61 = to_ZZ(2305843009213693951L);
    return bits == 31 ? p31 : p61;
}

// A seeded random pair with n coefficients each, under modulus(bits).
void random_pair(ZZ_pX &a, ZZ_pX &b, long n, long bits) {
    ZZ_p::init(modulus(bits));
    SetSeed(to_ZZ(n * 10 + (bits == 31 ? 0 : 1)));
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
    random_pair(a, b, state.range(0), 31);
    for (auto _ : state)
        euklid(x, a, b);
    state.SetComplexityN(state.range(0));
}

void GCDGrowth(benchmark::State &state) {
    ZZ_pX a, b, x;
    random_pair(a, b, state.range(0), 31);
    for (auto _ : state)
        GCD(x, a, b);
    state.SetComplexityN(state.range(0));
}

constexpr long sizes[] = {250, 500, 1000, 2000, 4000, 8000};

void sizes_and_moduli(benchmark::internal::Benchmark *b) {
    b->ArgNames({"n", "pbits"});
    for (long bits : {31, 61})
        for (long n : sizes)
            b->Args({n, bits});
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
