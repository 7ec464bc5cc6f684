// The extended euklid, d and both cofactors as xeuklid gives them, side by
// side with euklid on the same pair and kernel, with FLINT's classical
// extended Euclid (nmod_poly_xgcd_euclidean, fmpz_mod_poly_xgcd_euclidean)
// and with NTL's (PlainXGCD); on words per kernel, and on multi-word
// residues with the kernel chosen for the processor.
#include "compare.h"
#include "euklid/euklid.h"
#include "euklid/multiword_euklid.h"
#include "kernels/word/kernel.h"
#include "modulus/path.h"
#include "word_pairs.h"

#include <NTL/ZZ_pX.h>
#include <NTL/lzz_pX.h>
#include <benchmark/benchmark.h>
#if defined(POLYGCD_HAVE_FLINT)
#include "flint_polys.h"
#include <flint/nmod_poly.h>
#endif

#include <sstream>
#include <string>
#include <tuple>
#include <utility>

using namespace NTL;
using namespace polygcd;

namespace {

// Word moduli by index: 2^31 - 1, 2^50 - 27, 2^60 - 93, 2^63 - 25.
constexpr std::uint64_t word_moduli[] = {2147483647, (std::uint64_t{1} << 50) - 27,
                                         (std::uint64_t{1} << 60) - 93,
                                         (std::uint64_t{1} << 63) - 25};

// Callers test kernel before touching the rest: when word_pair gives up, p stays 0 and both
// polynomials stay empty.
struct WordPair {
    const Kernel *kernel = nullptr; // null, and the benchmark skipped, where it cannot run
    std::uint64_t p = 0;
    WordPoly a, b; // a the larger
};

// Arguments n, p, kernel (an index into built_kernels()).
WordPair word_pair(benchmark::State &state) {
    WordPair c;
    const auto &kernels = built_kernels();
    const auto index = static_cast<std::size_t>(state.range(2));
    // The two tests run in this order so that kernels[index] is read only for an index inside the
    // list. A kernel can be built in and still be one this processor lacks the instructions for,
    // hence the lookup by name.
    if (index >= kernels.size() || find_kernel(kernels[index]->name) == nullptr) {
        state.SkipWithError("this processor cannot run the kernel");
        return c;
    }
    c.kernel = kernels[index];
    c.p = word_moduli[state.range(1)];
    const auto n = static_cast<std::size_t>(state.range(0));
    // The seed mixes size and modulus but not the kernel, so every kernel is timed on the same
    // pair. For n = 1000 the lengths are 1000 and 999 before normalizing.
    std::tie(c.a, c.b) = random_word_pair(n, n - 1, n * 37 + c.p, c.p);
    ZZ_p::init(conv<ZZ>(static_cast<unsigned long>(c.p)));
    state.SetLabel(c.kernel->name);
    return c;
}

// d, s and t as xeuklid computes them on words: the loop, then the
// cofactors' last step.
void word_xeuklid(const WordPair &c) {
    ModulusPath path = modulus_path(c.p);
    // Replaces the word modulus in the path with one bound to the kernel under test; without this
    // the rows of different kernels would not measure the kernel in their label.
    path.word = word_modulus(c.p, *c.kernel);
    WordPoly d, s, t;
    try_xeuklid(d, s, t, c.a, c.b, path);
    // Makes the result count as used, so that the compiler cannot drop the computation being
    // timed.
    benchmark::DoNotOptimize(s);
}

void XEuklidVsEuklid(benchmark::State &state) {
    const WordPair c = word_pair(state);
    if (c.kernel == nullptr)
        return;
    WordPoly x;
    // Both sides build their word_modulus inside the timed call, so that setup weighs on each of
    // them.
    compare(
        state, "xeuklid", [&] { word_xeuklid(c); }, "euklid",
        [&] { try_euklid(x, c.a, c.b, word_modulus(c.p, *c.kernel)); });
}

void XEuklidVsPlainXGCD(benchmark::State &state) {
    const WordPair c = word_pair(state);
    if (c.kernel == nullptr)
        return;
    // Has to come before zz_p::init, which raises an error for a modulus beyond NTL's word bound.
    // Where NTL_SP_NBITS is 60, 2^60 - 93 still runs and 2^63 - 25 is skipped.
    if (skipped_above_word_library(state, c.p))
        return;
    zz_p::init(static_cast<long>(c.p));
    zz_pX a, b, d, s, t;
    // The conversions need the zz_p modulus set just above, and stay outside the timed calls.
    conv(a, c.a);
    conv(b, c.b);
    compare(
        state, "xeuklid", [&] { word_xeuklid(c); }, "PlainXGCD", [&] { PlainXGCD(d, s, t, a, b); });
}

#if defined(POLYGCD_HAVE_FLINT)
void XEuklidVsFlint(benchmark::State &state) {
    const WordPair c = word_pair(state);
    if (c.kernel == nullptr)
        return;
    nmod_poly_t a, b, g, s, t;
    for (nmod_poly_struct *x : {a, b, g, s, t})
        nmod_poly_init(x, c.p);
    // Index i is the power of x in both representations, and the coefficients are already below p,
    // as FLINT expects of them.
    for (std::size_t i = 0; i < c.a.size(); ++i)
        nmod_poly_set_coeff_ui(a, static_cast<slong>(i), c.a[i]);
    for (std::size_t i = 0; i < c.b.size(); ++i)
        nmod_poly_set_coeff_ui(b, static_cast<slong>(i), c.b[i]);
    compare(
        state, "xeuklid", [&] { word_xeuklid(c); }, "flint",
        [&] { nmod_poly_xgcd_euclidean(g, s, t, a, b); });
    for (nmod_poly_struct *x : {a, b, g, s, t})
        nmod_poly_clear(x);
}
#endif

// Multi-word moduli by index: 2^127 - 1, 2^255 - 19, 2^521 - 1.
const ZZ &wide_modulus(long index) {
    // Built on the first call and kept for the whole program, so the returned reference stays
    // valid. The index must be 0 to 2, the range wide_args registers.
    static const ZZ moduli[] = {power2_ZZ(127) - 1, power2_ZZ(255) - 19, power2_ZZ(521) - 1};
    return moduli[index];
}

struct WidePair {
    ZZ p;
    ZZ_pX a, b;
};

// Arguments n, p; the library's polynomials, as a caller has them.
WidePair wide_pair(benchmark::State &state) {
    WidePair c{wide_modulus(state.range(1)), {}, {}};
    // Must precede the random draws, which take their coefficients modulo the current p. The
    // modulus stays set after the return, and the timed xeuklid and euklid calls compute under it.
    ZZ_p::init(c.p);
    // Reseeding from n alone gives the euklid and the FLINT benchmark the same pair for equal
    // arguments.
    SetSeed(to_ZZ(state.range(0)));
    c.a = random_ZZ_pX(state.range(0));
    c.b = random_ZZ_pX(state.range(0) - 1);
    state.SetLabel(std::string(modulus_path(c.p).kernel_name()) + ", " +
                   std::to_string(NumBits(c.p)) + " bits");
    return c;
}

void MultiwordXEuklidVsEuklid(benchmark::State &state) {
    const WidePair c = wide_pair(state);
    ZZ_pX d, s, t, x;
    compare(
        state, "xeuklid", [&] { xeuklid(d, s, t, c.a, c.b); }, "euklid",
        [&] { euklid(x, c.a, c.b); });
}

#if defined(POLYGCD_HAVE_FLINT)
void MultiwordXEuklidVsFlint(benchmark::State &state) {
    const WidePair c = wide_pair(state);
    fmpz_t p;
    fmpz_init(p);
    // The modulus passes from NTL to FLINT as decimal text. The temporary string lives until the
    // end of this full expression, so the pointer from c_str() is valid throughout the call.
    fmpz_set_str(
        p,
        [&] {
            std::ostringstream s;
            s << c.p;
            return s.str();
        }()
            .c_str(),
        10);
    fmpz_mod_ctx_t ctx;
    fmpz_mod_ctx_init(ctx, p);
    fmpz_mod_poly_t a, b, g, s, t;
    for (fmpz_mod_poly_struct *x : {a, b, g, s, t})
        fmpz_mod_poly_init(x, ctx);
    to_flint(a, c.a, ctx);
    to_flint(b, c.b, ctx);
    ZZ_pX d, cs, ct;
    compare(
        state, "xeuklid", [&] { xeuklid(d, cs, ct, c.a, c.b); }, "flint",
        [&] { fmpz_mod_poly_xgcd_euclidean(g, s, t, a, b, ctx); });
    // The polynomials are cleared while their context still exists, and the context before p.
    for (fmpz_mod_poly_struct *x : {a, b, g, s, t})
        fmpz_mod_poly_clear(x, ctx);
    fmpz_mod_ctx_clear(ctx);
    fmpz_clear(p);
}
#endif

void word_args(benchmark::internal::Benchmark *b) {
    b->ArgNames({"n", "p", "kernel"});
    // These values index word_moduli, and the order in Args must match the state.range positions
    // word_pair reads: 0 for n, 1 for p, 2 for the kernel.
    for (long p = 0; p < 4; ++p)
        for (long n : {1000, 5000, 20000})
            for (long k = 0; k < static_cast<long>(built_kernels().size()); ++k)
                b->Args({n, p, k});
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

void wide_args(benchmark::internal::Benchmark *b) {
    b->ArgNames({"n", "p"});
    for (long p = 0; p < 3; ++p)
        for (long n : {1000, 2000, 4000})
            b->Args({n, p});
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

} // namespace

// Registration runs during static initialization, so word_args calls built_kernels() before main
// starts.
BENCHMARK(XEuklidVsEuklid)->Apply(word_args);
BENCHMARK(XEuklidVsPlainXGCD)->Apply(word_args);
BENCHMARK(MultiwordXEuklidVsEuklid)->Apply(wide_args);
#if defined(POLYGCD_HAVE_FLINT)
BENCHMARK(XEuklidVsFlint)->Apply(word_args);
BENCHMARK(MultiwordXEuklidVsFlint)->Apply(wide_args);
#endif
