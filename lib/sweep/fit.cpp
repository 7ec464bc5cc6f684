/*
 * Turns the rows of a finished sweep into statements about growth and overtaking. fit_growth and
 * crossover both pass over rows whose totals are under resolutions_needed times the resolution
 * given, for which clock_resolution supplies a value; fit_line and crossover_line then word the
 * results as "# " lines. Rows are expected in ascending order of size, since the first and last
 * sizes are taken by position and crossover compares neighbours.
 */
#include "sweep/fit.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace polygcd {

namespace {

// The row's total is tested, not the time of one run, so a larger opak brings smaller sizes into
// the fit. With a resolution of 1e-6 s, a row needs 1e-4 s. The size must be positive for its
// logarithm.
bool usable(const SweepRow &row, std::size_t column, double resolution) {
    return row.size > 0 && row.seconds[column] >= resolutions_needed * resolution;
}

std::string number(const char *format, double x) {
    char text[64];
    std::snprintf(text, sizeof text, format, x);
    return text;
}

} // namespace

Fit fit_growth(const std::vector<SweepRow> &rows, std::size_t column, long opak,
               double resolution) {
    Fit fit;
    // Least squares of y = log seconds per run against x = log size.
    double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
    // Totals become seconds per run; the 1 avoids dividing by zero when opak is 0, a case returned
    // as not ok below.
    const double runs = opak > 0 ? static_cast<double>(opak) : 1;
    for (const SweepRow &row : rows) {
        if (!usable(row, column, resolution))
            continue;
        const double x = std::log(static_cast<double>(row.size));
        const double y = std::log(row.seconds[column] / runs);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        syy += y * y;
        if (fit.rows == 0)
            fit.first_size = row.size;
        fit.last_size = row.size;
        ++fit.rows;
    }
    const double n = static_cast<double>(fit.rows);
    const double vx = sxx - sx * sx / n, vy = syy - sy * sy / n, cxy = sxy - sx * sy / n;
    // One row, or rows of a single size, determine no slope. Without usable rows n is 0 and the
    // sums above are NaN, which the row count catches before k and c are set.
    if (opak < 1 || fit.rows < 2 || !(vx > 0))
        return fit; // not ok: rows says how many were usable
    fit.ok = true;
    // The slope on logarithms is the exponent, and the line passes through the mean point, which
    // gives c. Sizes 100 and 200 at 1 s and 4 s per run give k = 2 and c = 0.0001.
    fit.k = cxy / vx;
    fit.c = std::exp((sy - fit.k * sx) / n);
    // All points on the line (vy = 0) explain everything there is.
    fit.r2 = vy > 0 ? cxy * cxy / (vx * vy) : 1;
    return fit;
}

double clock_resolution() {
    timespec t{};
    const double tick = 1.0 / CLOCKS_PER_SEC;
    // The coarser of the two limits what clock() can tell apart: with a tick of 1e-6 s, a
    // processor-time clock stepping by 4 ms makes the result 0.004. If it cannot be queried, the
    // tick stands.
    if (clock_getres(CLOCK_PROCESS_CPUTIME_ID, &t) != 0)
        return tick;
    const double own = static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    return own > tick ? own : tick;
}

std::string fit_line(const std::string &name, const Fit &fit) {
    if (!fit.ok)
        return "# " + name + ": too fast to fit (" + std::to_string(fit.rows) +
               (fit.rows == 1 ? " row" : " rows") +
               " above the clock's resolution, 2 of distinct sizes needed)";
    return "# " + name + ": seconds per run ~ " + number("%.3g", fit.c) + " * size^" +
           number("%.2f", fit.k) + " (R^2 " + number("%.3f", fit.r2) + ", sizes " +
           std::to_string(fit.first_size) + ".." + std::to_string(fit.last_size) + ", " +
           std::to_string(fit.rows) + " rows)";
}

Crossover crossover(const std::vector<SweepRow> &rows, std::size_t fast, std::size_t slow,
                    double resolution, bool log_scale) {
    Crossover x;
    if (rows.empty())
        return x;
    // The range covers the whole sweep, including rows skipped below as too fast.
    x.first_size = rows.front().size;
    x.last_size = rows.back().size;
    const auto comparable = [&](const SweepRow &row) {
        const double least = resolutions_needed * resolution;
        const bool measured = row.seconds[fast] >= least && row.seconds[slow] >= least;
        // On a logarithmic scale a size or time of 0 has no place.
        return measured &&
               (!log_scale || (row.size > 0 && row.seconds[fast] > 0 && row.seconds[slow] > 0));
    };
    // lead > 0: fast is faster on that row; on a log scale, by its ratio.
    const auto lead = [&](const SweepRow &row) {
        return log_scale ? std::log(row.seconds[slow] / row.seconds[fast])
                         : row.seconds[slow] - row.seconds[fast];
    };
    const auto scaled = [&](long size) {
        return log_scale ? std::log(static_cast<double>(size)) : static_cast<double>(size);
    };
    std::vector<const SweepRow *> compared;
    for (const SweepRow &row : rows)
        if (comparable(row))
            compared.push_back(&row);
    if (compared.empty()) {
        x.kind = Crossover::too_fast;
        return x;
    }
    // Neighbours here are neighbours among the compared rows, so below and above may have skipped
    // rows between them.
    for (std::size_t i = 1; i < compared.size(); ++i) {
        const SweepRow &low = *compared[i - 1], &high = *compared[i];
        const double before = lead(low), after = lead(high);
        // The first flip ends the search, even if the lead turns back later. Since before <= 0 <
        // after, the divisor is positive. On a linear scale, leads of -1 at size 100 and 3 at size
        // 200 cross at 125; a tie at the lower row puts the crossing on that row's size.
        if (before <= 0 && after > 0) {
            x.kind = Crossover::at;
            x.below = low.size;
            x.above = high.size;
            const double at = scaled(low.size) +
                              (scaled(high.size) - scaled(low.size)) * (-before) / (after - before);
            x.size = log_scale ? std::exp(at) : at;
            return x;
        }
    }
    // A tie is no win for either.
    bool fast_somewhere = false, slow_somewhere = false;
    for (const SweepRow *row : compared) {
        fast_somewhere = fast_somewhere || lead(*row) > 0;
        slow_somewhere = slow_somewhere || lead(*row) < 0;
    }
    // With no flip found, a lead of the fast side can only come before the slow side's, which is
    // what none means. Leads of 2, 1, 0 give fast_throughout, and 2, 0, -1 give none.
    x.kind = !fast_somewhere && !slow_somewhere ? Crossover::equal
             : !slow_somewhere                  ? Crossover::fast_throughout
             : !fast_somewhere                  ? Crossover::slow_throughout
                                                : Crossover::none;
    return x;
}

std::string crossover_line(const std::string &fast, const std::string &slow, const Crossover &x) {
    const std::string range =
        "sizes " + std::to_string(x.first_size) + ".." + std::to_string(x.last_size);
    switch (x.kind) {
    case Crossover::at:
        return "# crossover: " + fast + " is faster than " + slow + " from size " +
               number("%.0f", x.size) + " (between rows " + std::to_string(x.below) + " and " +
               std::to_string(x.above) + ")";
    case Crossover::fast_throughout:
        return "# crossover: none in " + range + " (" + fast + " is faster throughout)";
    case Crossover::slow_throughout:
        return "# crossover: none in " + range + " (" + slow + " is faster throughout)";
    case Crossover::equal:
        return "# crossover: none in " + range + " (equal times throughout)";
    case Crossover::none:
        return "# crossover: none in " + range + " (" + fast + " is faster at the smaller sizes, " +
               slow + " at the larger)";
    case Crossover::too_fast:
        return "# crossover: none in " + range +
               " (too fast to compare: no row's times are above the clock's resolution)";
    case Crossover::no_rows:
        break;
    }
    return "# crossover: none (no rows)";
}

} // namespace polygcd
