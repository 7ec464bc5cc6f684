// Timing the library's GCD on random polynomials of growing size.
#pragma once

#include "polygcd/polygcd.h"

#include <NTL/ZZ_pX.h>

#include <ctime>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace polygcd {

// One row of a sweep: the size of both inputs, as a count of coefficients,
// and the processor time that the row's GCDs took, in seconds.
struct Timing {
    long size;
    double seconds;
};

// For each size mez1, mez1 + krok, ... up to mez2 inclusive: draws a, then b,
// with the library's random (size coefficients each, under the current
// modulus), and times opak computations of GCD(a, b) on them with clock().
// Only the GCDs are inside the timed span. krok below 1 raises the library's
// error "mereni: krok must be at least 1", as it raises its own: no modulus
// set, or a negative size.
std::vector<Timing> time_gcd(long mez1, long mez2, long krok, long opak);

// Writes rows as the table {{size,seconds}, {size,seconds}, }, a newline and
// a flush; seconds in the stream's default floating-point format.
void write_table(std::ostream &out, const std::vector<Timing> &rows);

// The sweep and its table: write_table(out, time_gcd(mez1, mez2, krok, opak)).
// The table is written whole at the end, so a run that fails leaves none of it.
void mereni(std::ostream &out, long mez1, long mez2, long krok, long opak);

// mereni to standard output is the API's (polygcd/polygcd.h).

// A computation a sweep times: prepare receives each row's pair, outside the
// timed span, and returns the work to time on it, which runs opak times.
struct Computation {
    std::string name; // a column name: no blanks, no commas
    std::function<std::function<void()>(const NTL::ZZ_pX &a, const NTL::ZZ_pX &b)> prepare;
    // What one run computes on a and b, by the code the runs time: for
    // checking that a column is what its name says. May be empty.
    std::function<NTL::ZZ_pX(const NTL::ZZ_pX &a, const NTL::ZZ_pX &b)> result;
};

// One row of a sweep of several computations: the size, and the seconds of
// each computation's opak runs, in the order of the computations.
struct SweepRow {
    long size;
    std::vector<double> seconds;
    // When each run was timed on its own as well: the fastest and the
    // slowest single run of each computation, in seconds; otherwise empty.
    std::vector<double> fastest = {}, slowest = {};
};

// Told after each row: how many rows are done, of how many, and the row.
using RowDone = std::function<void(long done, long total, const SweepRow &row)>;

// The sweep of time_gcd for several computations: per size, one random pair
// (drawn as time_gcd draws it, a then b), then each computation in turn timed
// with clock() over opak runs on it. The computations after the first run
// with the library's random source saved and restored, so a seed gives the
// pairs of time_gcd when the first computation is its GCD. With each_run,
// every run is also timed on its own (fastest, slowest); the row's total is
// still the clock read around all its runs. clock, when given, stands in
// for std::clock (for tests that must not hang on the machine's speed).
using Clock = std::function<std::clock_t()>;
std::vector<SweepRow> time_computations(long mez1, long mez2, long krok, long opak,
                                        const std::vector<Computation> &computations,
                                        const RowDone &row_done = {}, bool each_run = false,
                                        const Clock &clock = {});

// The library's GCD on ZZ_pX, the computation of time_gcd.
Computation ntl_gcd_computation();

// Writes rows as {{size,t1,t2,...}, ...}, in time_gcd's format.
void write_table(std::ostream &out, const std::vector<SweepRow> &rows);

// Writes rows as CSV: "size," and the names, then one line per row; when
// the rows were timed run by run, NAME_run_min and NAME_run_max of each (the
// fastest and slowest single run, in seconds per run) follow.
void write_csv(std::ostream &out, const std::vector<std::string> &names,
               const std::vector<SweepRow> &rows);

} // namespace polygcd
