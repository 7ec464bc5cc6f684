// What the sweep tells of itself beside its table: the status line while it
// runs, and the figure of a plot.
#pragma once

#include "sweep/fit.h"
#include "sweep/mereni.h"
#include "sweep/plot.h"

#include <NTL/ZZ.h>

#include <string>
#include <vector>

namespace polygcd {

// The status line after each row: where the sweep is, and from a second on
// a guess at what is left, assuming a row costs in proportion to its size,
// or to its square when quadratic (a comparison, where euklid's quadratic
// time soon dominates). krok is the sweep's step.
RowDone sweep_progress(bool quadratic, long krok);

// p as a plot's title names it, short enough to fit: in decimal up to
// max_modulus_digits digits, otherwise as 2^k - c or 2^k + c when p is that
// near a power of two (c below 2^32), otherwise by its bits.
constexpr std::size_t max_modulus_digits = 20;
std::string modulus_text(const NTL::ZZ &p);

// What the plot's legend calls the computation name, modulo p: for euklid,
// its residues and kernel (modulus_path).
std::string legend(const std::string &name, const NTL::ZZ &p);

// The figure of a sweep modulo p, opak runs a row, of computations (compare:
// polygcd's three; the extended Euclid's, by their names) with their rows: each row's total over its runs, and
// when fitted (fits not empty), the spreads of single runs as error bars and
// the fitted curves, scaled to the totals, and overtaking's size marked.
// The title names p as modulus_text does, or as label says when given (the
// expression P was written as).
Figure sweep_figure(const NTL::ZZ &p, long opak, bool compare, bool log,
                    const std::vector<Computation> &computations, const std::vector<SweepRow> &rows,
                    const std::vector<Fit> &fits, const Crossover &overtaking,
                    const std::string &label = {});

} // namespace polygcd
