// euklid on multi-word residues, per kernel, against FLINT's classical
// Euclid on its big-integer polynomials (fmpz_mod_poly_gcd_euclidean) and
// NTL's (PlainGCD on ZZ_pX), side by side, at 127, 255, 521 and 1024 bits,
// and the AVX2 kernel against the ADX one by width; the times include the
// conversions at the edges, as polygcd's do.
#include "compare.h"
#include "euklid/multiword_euklid.h"
#include "kernels/multiword/kernel.h"
#include "multiword/limbs.h"
#include "multiword/multiword.h"

#include <NTL/ZZ_pX.h>
#include <benchmark/benchmark.h>
#if defined(POLYGCD_HAVE_FLINT)
#include "flint_polys.h"

#include <flint/nmod_poly.h>
#endif

#include <sstream>
#include <string>
#include <vector>

using namespace NTL;
using namespace polygcd;

namespace {

// The moduli, by index: 2^127 - 1, 2^255 - 19, 2^521 - 1, the largest
// prime below 2^1024 and P-256, the last two of all their limbs' bits.
const ZZ &modulus(long index) {
    static const ZZ moduli[] = {power2_ZZ(127) - 1, power2_ZZ(255) - 19, power2_ZZ(521) - 1,
                                [] {
                                    ZZ p = power2_ZZ(1024) - 1;
                                    while (!ProbPrime(p))
                                        p -= 2;
                                    return p;
                                }(),
                                power2_ZZ(256) - power2_ZZ(224) + power2_ZZ(192) + power2_ZZ(96) -
                                    1};
    return moduli[index];
}

// The kernels by index: the portable one, the IFMA one, the ADX one, the
// AVX2 one.
const MultiwordKernel *multiword_kernel(long index) {
    static const char *const names[] = {"scalar", "ifma", "adx", "avx2"};
    const std::string name = names[index];
    for (const MultiwordKernel *k : runnable_multiword_kernels())
        if (k->name == name)
            return k;
    return nullptr;
}

struct MultiwordCase {
    const MultiwordKernel *kernel; // nullptr, and the benchmark skipped, where it cannot run
    long n;
    ZZ p;
    ZZ_pX a, b;
};

// A random pair of n coefficients modulo the benchmark's p, which becomes
// the library's modulus.
MultiwordCase multiword_case(benchmark::State &state) {
    MultiwordCase c{
        multiword_kernel(state.range(2)), state.range(0), modulus(state.range(1)), {}, {}};
    if (c.kernel == nullptr) {
        state.SkipWithError("this processor cannot run the kernel");
        return c;
    }
    ZZ_p::init(c.p);
    SetSeed(to_ZZ(c.n));
    c.a = random_ZZ_pX(c.n);
    c.b = random_ZZ_pX(c.n);
    state.SetLabel(std::string(c.kernel->name) + ", " + std::to_string(NumBits(c.p)) + " bits");
    return c;
}

// Nanoseconds per multiply-subtract, of the (n - 1)^2 a random pair takes.
void per_operation(benchmark::State &state, const MultiwordCase &c, const std::string &name) {
    const double ops = static_cast<double>(c.n - 1) * static_cast<double>(c.n - 1);
    state.counters[name + "_ns_per_op"] = state.counters[name + "_s"] / ops * 1e9;
}

void MultiwordEuklidVsPlainGCD(benchmark::State &state) {
    const MultiwordCase c = multiword_case(state);
    if (c.kernel == nullptr)
        return;
    ZZ_pX x, y;
    compare(
        state, "euklid", [&] { try_euklid(x, c.a, c.b, *c.kernel); }, "PlainGCD",
        [&] { PlainGCD(y, c.a, c.b); });
    per_operation(state, c, "euklid");
    per_operation(state, c, "PlainGCD");
}

#if defined(POLYGCD_HAVE_FLINT)
void MultiwordEuklidVsFlint(benchmark::State &state) {
    const MultiwordCase c = multiword_case(state);
    if (c.kernel == nullptr)
        return;
    std::ostringstream decimal;
    decimal << c.p;
    fmpz_t p;
    fmpz_init(p);
    fmpz_set_str(p, decimal.str().c_str(), 10);
    fmpz_mod_ctx_t ctx;
    fmpz_mod_ctx_init(ctx, p);
    fmpz_mod_poly_t fa, fb, fy;
    fmpz_mod_poly_init(fa, ctx);
    fmpz_mod_poly_init(fb, ctx);
    fmpz_mod_poly_init(fy, ctx);
    to_flint(fa, c.a, ctx);
    to_flint(fb, c.b, ctx);
    ZZ_pX x;
    compare(
        state, "euklid", [&] { try_euklid(x, c.a, c.b, *c.kernel); }, "flint",
        [&] { fmpz_mod_poly_gcd_euclidean(fy, fa, fb, ctx); });
    per_operation(state, c, "euklid");
    per_operation(state, c, "flint");
    fmpz_mod_poly_clear(fa, ctx);
    fmpz_mod_poly_clear(fb, ctx);
    fmpz_mod_poly_clear(fy, ctx);
    fmpz_mod_ctx_clear(ctx);
    fmpz_clear(p);
}

// Moduli of 64 bits, the widest FLINT keeps in words (nmod_poly) and the
// narrowest polygcd takes to multi-word residues: euklid per kernel ÷ FLINT's
// classical Euclid on words, at 2^64 - 59.
void MultiwordEuklidVsFlintWords(benchmark::State &state) {
    MultiwordCase c{multiword_kernel(state.range(1)), state.range(0), power2_ZZ(64) - 59, {}, {}};
    if (c.kernel == nullptr) {
        state.SkipWithError("this processor cannot run the kernel");
        return;
    }
    ZZ_p::init(c.p);
    SetSeed(to_ZZ(c.n));
    c.a = random_ZZ_pX(c.n);
    c.b = random_ZZ_pX(c.n);
    state.SetLabel(std::string(c.kernel->name) + ", 64 bits");
    const auto word = [](const ZZ_p &x) { return conv<unsigned long>(rep(x)); };
    nmod_poly_t fa, fb, fy;
    const mp_limb_t p = word(to_ZZ_p(-1)) + 1;
    nmod_poly_init(fa, p);
    nmod_poly_init(fb, p);
    nmod_poly_init(fy, p);
    for (long i = 0; i <= deg(c.a); ++i)
        nmod_poly_set_coeff_ui(fa, i, word(c.a[i]));
    for (long i = 0; i <= deg(c.b); ++i)
        nmod_poly_set_coeff_ui(fb, i, word(c.b[i]));
    ZZ_pX x;
    compare(
        state, "euklid", [&] { try_euklid(x, c.a, c.b, *c.kernel); }, "flint",
        [&] { nmod_poly_gcd_euclidean(fy, fa, fb); });
    nmod_poly_clear(fa);
    nmod_poly_clear(fb);
    nmod_poly_clear(fy);
}

void sizes_and_kernels(benchmark::internal::Benchmark *b) {
    b->ArgNames({"n", "kernel"});
    for (long n : {1000, 5000, 20000})
        for (long k = 0; k < 4; ++k)
            b->Args({n, k});
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}
#endif

void sizes_moduli_kernels(benchmark::internal::Benchmark *b) {
    b->ArgNames({"n", "p", "kernel"});
    for (long p = 0; p < 5; ++p)
        for (long n : {1000, 4000})
            for (long k = 0; k < 4; ++k)
                b->Args({n, p, k});
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

// A kernel against the portable one on the same pair, alternating.
void MultiwordKernelVsPortable(benchmark::State &state) {
    const MultiwordCase c = multiword_case(state);
    if (c.kernel == nullptr)
        return;
    ZZ_pX x, y;
    compare(
        state, "kernel", [&] { try_euklid(x, c.a, c.b, *c.kernel); }, "portable",
        [&] { try_euklid(y, c.a, c.b, scalar_multiword_kernel); });
    per_operation(state, c, "kernel");
    per_operation(state, c, "portable");
}

// The AVX2 kernel against the ADX one on the same pair, alternating, modulo
// the first prime above 3 2^(bits - 2), for widths on both sides of where
// the one's limb count grows against the other's: the choice between them
// by width (kernels/multiword/kernel.h).
void MultiwordAvx2VsAdx(benchmark::State &state) {
    const long bits = state.range(0), n = 1000;
    const MultiwordKernel *avx2 = multiword_kernel(3), *adx = multiword_kernel(2);
    if (avx2 == nullptr || adx == nullptr) {
        state.SkipWithError("this processor cannot run both kernels");
        return;
    }
    ZZ_p::init(NextPrime(3 * power2_ZZ(bits - 2)));
    SetSeed(to_ZZ(n));
    const ZZ_pX a = random_ZZ_pX(n), b = random_ZZ_pX(n);
    ZZ_pX x, y;
    compare(
        state, "avx2", [&] { try_euklid(x, a, b, *avx2); }, "adx",
        [&] { try_euklid(y, a, b, *adx); });
    state.SetLabel(std::to_string(NumBits(ZZ_p::modulus())) + " bits");
}

void widths(benchmark::internal::Benchmark *b) {
    b->ArgNames({"bits"});
    for (long bits : {70, 91, 100, 127, 128, 150, 183, 184, 190, 191, 192, 200, 230, 255, 256})
        b->Args({bits});
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

// A kernel's two-term rows alone, submul2 on 256 residues, at each limb
// count it serves: nanoseconds a residue. The modulus is the largest prime
// of all the limbs' bits (64 of them each in the 64-bit layout), or, with
// wide 0, one bit narrower.
void MultiwordRows(benchmark::State &state) {
    const MultiwordKernel *kernel = multiword_kernel(state.range(1));
    const int limbs = static_cast<int>(state.range(0));
    if (kernel == nullptr || kernel->layout != LimbLayout::bits64) {
        state.SkipWithError("this processor cannot run the kernel, or its limbs are not 64-bit");
        return;
    }
    ZZ p = power2_ZZ(64 * limbs - (state.range(2) != 0 ? 0 : 1)) - 1;
    while (!ProbPrime(p))
        p -= 2;
    const MultiwordModulus m = multiword_modulus(p, kernel->layout);
    ZZ_p::init(p);
    SetSeed(to_ZZ(limbs));
    const long n = 256;
    MultiwordPoly r, b;
    conv(r, random_ZZ_pX(n), m);
    conv(b, random_ZZ_pX(n + 1), m);
    const std::vector<std::uint64_t> q1(b.limbs.begin(), b.limbs.begin() + limbs),
        q0(r.limbs.begin(), r.limbs.begin() + limbs);
    for (auto _ : state) {
        kernel->submul2[limbs](r.limbs.data(), r.stride, b.limbs.data(), b.limbs.data() + limbs,
                               b.stride, n, q1.data(), q0.data(), m.p_limbs.data(), m.neg_inv);
        benchmark::DoNotOptimize(r.limbs.data());
    }
    // Residues a nanosecond, inverted.
    state.counters["ns_per_residue"] = benchmark::Counter(
        static_cast<double>(n) * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(std::string(kernel->name) + ", " + std::to_string(NumBits(p)) + " bits");
}

void limbs_and_64_bit_kernels(benchmark::internal::Benchmark *b) {
    b->ArgNames({"limbs", "kernel", "wide"});
    for (long wide : {0, 1})
        for (long limbs = limbs::min_limbs64; limbs <= limbs::max_limbs64; ++limbs)
            for (long k : {0, 2})
                b->Args({limbs, k, wide});
}

void sizes_moduli_fast_kernels(benchmark::internal::Benchmark *b) {
    b->ArgNames({"n", "p", "kernel"});
    for (long p = 0; p < 5; ++p)
        for (long k = 1; k < 4; ++k)
            b->Args({1000, p, k});
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(MultiwordEuklidVsPlainGCD)->Apply(sizes_moduli_kernels);
BENCHMARK(MultiwordKernelVsPortable)->Apply(sizes_moduli_fast_kernels);
BENCHMARK(MultiwordAvx2VsAdx)->Apply(widths);
BENCHMARK(MultiwordRows)->Apply(limbs_and_64_bit_kernels);
#if defined(POLYGCD_HAVE_FLINT)
BENCHMARK(MultiwordEuklidVsFlint)->Apply(sizes_moduli_kernels);
BENCHMARK(MultiwordEuklidVsFlintWords)->Apply(sizes_and_kernels);
#endif
