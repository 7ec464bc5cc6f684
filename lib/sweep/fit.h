// What a sweep's figures say: how each computation's time grows with the
// size (a power law fitted by least squares on logarithms), and the size
// from which one computation overtakes another.
#pragma once

#include "sweep/mereni.h"

#include <string>
#include <vector>

namespace polygcd {

// seconds per run ~ c * size^k, fitted to the rows whose time stands well
// above the clock's resolution. A local slope over the sizes it used, not a
// complexity class.
struct Fit {
    bool ok = false;     // false: fewer than two usable rows of distinct sizes, or no runs
    double c = 0, k = 0; // seconds per run ~ c * size^k
    double r2 = 0;       // the coefficient of determination, on the logarithms
    long first_size = 0; // the sizes used, from
    long last_size = 0;  // to
    long rows = 0;       // how many rows were used (not ok: were usable)
};

// The rows a fit may use: a positive size, and a total for the row at least
// this many times the clock's resolution.
constexpr double resolutions_needed = 100;

// The fit of column `column` of rows, whose totals are over opak runs each;
// resolution is the clock's, in seconds.
Fit fit_growth(const std::vector<SweepRow> &rows, std::size_t column, long opak, double resolution);

// The resolution of clock(), in seconds: its tick, or the processor-time
// clock's own, whichever is coarser.
double clock_resolution();

// "# NAME: seconds per run ~ C * size^K (R^2 R, sizes A..B, N rows)", or
// "# NAME: too fast to fit (N rows above the clock's resolution, 2 needed)".
std::string fit_line(const std::string &name, const Fit &fit);

// Where the computation of column `fast` becomes faster than that of
// column `slow`: the first pair of rows where slow is no slower, then slower,
// the size interpolated linearly between them. Otherwise one is faster on
// every row, or fast is faster at the small sizes only (none).
struct Crossover {
    enum Kind {
        at,
        fast_throughout,
        slow_throughout,
        equal,
        none,
        too_fast,
        no_rows
    } kind = no_rows;
    double size = 0;           // with at
    long below = 0, above = 0; // the sizes of the rows that bracket it
    long first_size = 0, last_size = 0;
};

// The size from which column fast is faster than column slow: between the
// first pair of rows where slow's lead turns into fast's, interpolated on
// the plot's scale, linear or (log_scale) logarithmic in size and time, so
// that the size printed is where the drawn lines cross. A row whose times
// are not both at least resolutions_needed clock resolutions compares
// nothing: it is skipped, and where every row is, the kind is too_fast.
Crossover crossover(const std::vector<SweepRow> &rows, std::size_t fast, std::size_t slow,
                    double resolution = 0, bool log_scale = false);

// "# crossover: FAST is faster than SLOW from size S (between rows A and B)",
// or "# crossover: none in sizes A..B (...)", saying which was faster.
std::string crossover_line(const std::string &fast, const std::string &slow, const Crossover &x);

} // namespace polygcd
