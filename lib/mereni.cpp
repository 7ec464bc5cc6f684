/*
 * Sweeps a range of input sizes, timing NTL's GCD at each, and collects every row before
 * formatting them as one nested-brace table.
 */
#include "mereni.h"
#include "failure.h"

#include <NTL/ZZ_pX.h>

#include <ctime>
#include <iostream>
#include <sstream>

using namespace NTL;

namespace polygcd {

std::vector<Timing> time_gcd(long mez1, long mez2, long krok, long opak) {
    // A krok of 0 would leave i unchanged and the sweep would never end.
    if (krok < 1)
        fail("mereni: krok must be at least 1");

    std::vector<Timing> rows;
    ZZ_pX a, b, c;
    // Sizes 10 to 25 by 10 give rows 10 and 20, as 25 - 20 = 5 is below krok.
    for (long i = mez1; i <= mez2;) {
        random(a, i);
        random(b, i);
        const std::clock_t t0 = std::clock();
        for (long j = 0; j < opak; ++j)
            c = GCD(a, b);
        const std::clock_t t1 = std::clock();
        const double tt = static_cast<double>(t1 - t0);
        // The total over opak repetitions, not the time per GCD.
        rows.push_back({i, tt / CLOCKS_PER_SEC});

        // Stepping past mez2 would overflow when mez2 is near the largest long.
        if (mez2 - i < krok)
            break;
        i += krok;
    }
    return rows;
}

void write_table(std::ostream &out, const std::vector<Timing> &rows) {
    // A fresh stream keeps precision or flags set on out from changing the numbers.
    std::ostringstream table;
    table << '{';
    for (const Timing &row : rows)
        table << '{' << row.size << ',' << row.seconds << "}, ";
    table << "}\n";
    out << table.str() << std::flush;
}

void mereni(std::ostream &out, long mez1, long mez2, long krok, long opak) {
    write_table(out, time_gcd(mez1, mez2, krok, opak));
}

void mereni(long mez1, long mez2, long krok, long opak) {
    mereni(std::cout, mez1, mez2, krok, opak);
}

} // namespace polygcd
