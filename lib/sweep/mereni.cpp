#include "sweep/mereni.h"
#include "sweep/computations.h"

#include <NTL/ZZ_pX.h>

#include <ctime>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

using namespace NTL;

namespace polygcd {

namespace {

// The number of sizes mez1, mez1 + krok, ... up to mez2. The span is taken
// unsigned: mez2 - mez1 can pass the largest long.
long row_count(long mez1, long mez2, long krok) {
    if (mez1 > mez2)
        return 0;
    const unsigned long span = static_cast<unsigned long>(mez2) - static_cast<unsigned long>(mez1);
    return static_cast<long>(span / static_cast<unsigned long>(krok) + 1);
}

} // namespace

std::vector<SweepRow> time_computations(long mez1, long mez2, long krok, long opak,
                                        const std::vector<Computation> &computations,
                                        const RowDone &row_done, bool each_run,
                                        const Clock &clock) {
    const auto now = [&clock] { return clock ? clock() : std::clock(); };
    if (krok < 1)
        NTL::LogicError("mereni: krok must be at least 1");

    std::vector<SweepRow> rows;
    const long total = row_count(mez1, mez2, krok);
    ZZ_pX a, b;
    for (long i = mez1; i <= mez2;) {
        random(a, i);
        random(b, i);
        SweepRow row{i, {}};
        for (std::size_t k = 0; k < computations.size(); ++k) {
            // The library's own routines may draw from its random source (its
            // GCD does, the first time it sets up its FFT tables): the
            // computations after the first run with the source saved and
            // restored, so that they leave the pairs drawn as without them.
            std::optional<RandomStreamPush> keep_random_source;
            if (k > 0)
                keep_random_source.emplace();
            const std::function<void()> work = computations[k].prepare(a, b);
            double fastest = 0, slowest = 0;
            const std::clock_t t0 = now();
            std::clock_t t1 = t0;
            if (each_run) {
                // One reading between runs: each run is the span from the
                // reading before it, so the runs add up to the total.
                for (long j = 0; j < opak; ++j) {
                    work();
                    const std::clock_t reading = now();
                    const double run = static_cast<double>(reading - t1) / CLOCKS_PER_SEC;
                    t1 = reading;
                    fastest = j == 0 || run < fastest ? run : fastest;
                    slowest = j == 0 || run > slowest ? run : slowest;
                }
            } else {
                for (long j = 0; j < opak; ++j)
                    work();
            }
            if (!each_run || opak < 1)
                t1 = now();
            const double tt = static_cast<double>(t1 - t0);
            row.seconds.push_back(tt / CLOCKS_PER_SEC);
            if (each_run) {
                row.fastest.push_back(fastest);
                row.slowest.push_back(slowest);
            }
        }
        rows.push_back(row);
        if (row_done)
            row_done(static_cast<long>(rows.size()), total, row);

        // Stepping past mez2 would overflow when mez2 is near the largest long.
        if (mez2 - i < krok)
            break;
        i += krok;
    }
    return rows;
}

Computation ntl_gcd_computation() {
    return {"ntl_ZZ_pX",
            [](const ZZ_pX &a, const ZZ_pX &b) {
                // c lives as long as the work: each run assigns it, as the
                // plain sweep does.
                auto c = std::make_shared<ZZ_pX>();
                return std::function<void()>([&a, &b, c] { *c = GCD(a, b); });
            },
            [](const ZZ_pX &a, const ZZ_pX &b) { return GCD(a, b); }};
}

std::vector<Timing> time_gcd(long mez1, long mez2, long krok, long opak) {
    std::vector<Timing> timings;
    for (const SweepRow &row : time_computations(mez1, mez2, krok, opak, {ntl_gcd_computation()}))
        timings.push_back({row.size, row.seconds[0]});
    return timings;
}

void write_table(std::ostream &out, const std::vector<SweepRow> &rows) {
    std::ostringstream table;
    table << '{';
    for (const SweepRow &row : rows) {
        table << '{' << row.size;
        for (double t : row.seconds)
            table << ',' << t;
        table << "}, ";
    }
    table << "}\n";
    out << table.str() << std::flush;
}

void write_csv(std::ostream &out, const std::vector<std::string> &names,
               const std::vector<SweepRow> &rows) {
    // The columns of single runs follow, when the rows have them.
    const bool spread = !rows.empty() && !rows.front().fastest.empty();
    std::ostringstream csv;
    csv << "size";
    for (const std::string &name : names)
        csv << ',' << name;
    if (spread)
        for (const std::string &name : names)
            csv << ',' << name << "_run_min," << name << "_run_max";
    csv << '\n';
    for (const SweepRow &row : rows) {
        csv << row.size;
        for (double t : row.seconds)
            csv << ',' << t;
        if (spread)
            for (std::size_t k = 0; k < row.fastest.size(); ++k)
                csv << ',' << row.fastest[k] << ',' << row.slowest[k];
        csv << '\n';
    }
    out << csv.str() << std::flush;
}

void write_table(std::ostream &out, const std::vector<Timing> &rows) {
    std::vector<SweepRow> table;
    table.reserve(rows.size());
    for (const Timing &row : rows)
        table.push_back({row.size, {row.seconds}});
    write_table(out, table);
}

void mereni(std::ostream &out, long mez1, long mez2, long krok, long opak) {
    write_table(out, time_gcd(mez1, mez2, krok, opak));
}

void mereni(long mez1, long mez2, long krok, long opak) {
    mereni(std::cout, mez1, mez2, krok, opak);
}

std::vector<TimingRow> mereni_rows(Timed what, long mez1, long mez2, long krok, long opak) {
    if (krok < 1)
        NTL::LogicError("mereni: krok must be at least 1");
    Computation timed;
    const ZZ &p = ZZ_p::modulus();
    switch (what) {
    case Timed::ntl_gcd:
        timed = ntl_gcd_computation();
        break;
    case Timed::ntl_polygcd:
    case Timed::euklid:
        timed = polygcd_computations(p)[what == Timed::euklid ? 2 : 1];
        break;
    case Timed::ntl_polygcd_xgcd:
    case Timed::xeuklid:
        timed = bezout_computations(p, false)[what == Timed::xeuklid ? 1 : 0];
        break;
    }
    std::vector<TimingRow> rows;
    for (const SweepRow &row : time_computations(mez1, mez2, krok, opak, {timed}, {}, true))
        rows.push_back({row.size, row.seconds[0], row.fastest[0], row.slowest[0]});
    return rows;
}

} // namespace polygcd
