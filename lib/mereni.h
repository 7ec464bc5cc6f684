// Timing the library's GCD on random polynomials of growing size.
#pragma once

#include <ostream>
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
// Only the GCDs are inside the timed span. krok below 1 ends the run with a
// message (see fail()), as do the library's errors: no modulus set, or a
// negative size.
std::vector<Timing> time_gcd(long mez1, long mez2, long krok, long opak);

// Writes rows as the table {{size,seconds}, {size,seconds}, }, a newline and
// a flush; seconds in the stream's default floating-point format.
void write_table(std::ostream &out, const std::vector<Timing> &rows);

// The sweep and its table: write_table(out, time_gcd(mez1, mez2, krok, opak)).
// The table is written whole at the end, so a run that fails leaves none of it.
void mereni(std::ostream &out, long mez1, long mez2, long krok, long opak);

// mereni to standard output.
void mereni(long mez1, long mez2, long krok, long opak);

} // namespace polygcd
