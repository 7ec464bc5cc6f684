// The program's polynomial reader against the library's stream input.
#include "compare.h"
#include "text/polytext.h"

#include <NTL/ZZ_pX.h>
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

using namespace NTL;
using namespace polygcd;

namespace {

// Two seeded random polynomials of 10^6 coefficients modulo 2^31 - 1, as text.
const std::string &million_coefficient_pair() {
    // Built on the first call and kept, so later calls reuse the same text. The modulus has to be
    // set before random_ZZ_pX draws coefficients under it.
    static const std::string text = [] {
        ZZ_p::init(to_ZZ(2147483647L));
        SetSeed(to_ZZ(1));
        std::ostringstream s;
        s << random_ZZ_pX(1000000) << '\n' << random_ZZ_pX(1000000) << '\n';
        return s.str();
    }();
    return text;
}

void ReaderVsStreamInput(benchmark::State &state) {
    const std::string &text = million_coefficient_pair();
    // The initializer above sets the modulus only when it builds the text, so it is set here for
    // every call, before the polynomials are read under it.
    ZZ_p::init(to_ZZ(2147483647L));
    ZZ_pX a, b;
    // Both read from the same kind of stream buffer over the same text.
    std::istringstream ours, theirs;
    compare(
        state, "read_poly",
        [&] {
            // The second read continues in the buffer where the first stopped, so a must come
            // before b.
            if (read_poly(a, *ours.rdbuf()) != ReadError::none ||
                read_poly(b, *ours.rdbuf()) != ReadError::none)
                state.SkipWithError("read_poly failed");
        },
        "operator>>",
        [&] {
            theirs >> a >> b;
            if (!theirs)
                state.SkipWithError("operator>> failed");
        },
        [&] {
            ours.str(text);
            // str() replaces the text but keeps the error flags, and a set flag would make the
            // next extraction fail. read_poly works on the buffer alone, so ours needs no clear().
            theirs.clear();
            theirs.str(text);
        });
    const double mb = static_cast<double>(text.size()) / 1e6;
    // The keys must match the labels passed to compare, since looking up a missing counter creates
    // a zero. For example, 20 MB in 0.1 s gives 200 MB/s.
    state.counters["read_poly_MB/s"] = mb / state.counters["read_poly_s"];
    state.counters["operator>>_MB/s"] = mb / state.counters["operator>>_s"];
    state.counters["speedup"] = state.counters["operator>>_s"] / state.counters["read_poly_s"];
}

} // namespace

BENCHMARK(ReaderVsStreamInput)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
