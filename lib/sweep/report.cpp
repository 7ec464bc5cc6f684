#include "sweep/report.h"
#include "modulus/path.h"
#include "process/progress.h"
#include "word/wordpoly.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>

using namespace NTL;

namespace polygcd {

namespace {

// A guess at what is left, assuming a row costs in proportion to its size
// (to its square when quadratic).
class Progress {
  public:
    Progress(bool quadratic, long krok)
        : quadratic_(quadratic), krok_(krok), start_(std::chrono::steady_clock::now()) {}

    void operator()(long done, long total, const SweepRow &row) {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        if (done == 1)
            total_cost_ = sweep_cost(row.size, total);
        done_cost_ += cost(static_cast<double>(row.size));
        std::string line = "row " + std::to_string(done) + " of " + std::to_string(total) +
                           ", size " + std::to_string(row.size) + ", " + duration_text(elapsed) +
                           " elapsed";
        // The first, tiny rows cost mostly overhead: no guess before a second
        // (progress_delay()), and none that is past all meaning.
        const double left = elapsed * (total_cost_ - done_cost_) / done_cost_;
        if (done < total && elapsed >= progress_delay() && left <= longest_duration)
            line += ", about " + duration_text(left) + " left";
        show_progress(line);
    }

  private:
    double cost(double size) const { return 1 + (quadratic_ ? size * size : size); }

    // The cost of rows of sizes first, first + krok, ..., in closed form:
    // sums of k and k^2 over the rows, so that a sweep of many rows costs
    // nothing to estimate.
    double sweep_cost(long first, long rows) const {
        const double a = static_cast<double>(first), d = static_cast<double>(krok_);
        const double n = static_cast<double>(rows);
        const double sum_k = n * (n - 1) / 2, sum_k2 = (n - 1) * n * (2 * n - 1) / 6;
        const double sizes = n * a + d * sum_k;
        const double squares = n * a * a + 2 * a * d * sum_k + d * d * sum_k2;
        return n + (quadratic_ ? squares : sizes);
    }

    bool quadratic_;
    long krok_;
    double total_cost_ = 0, done_cost_ = 0;
    std::chrono::steady_clock::time_point start_;
};

std::string decimal(const ZZ &x) {
    std::ostringstream s;
    s << x;
    return s.str();
}

} // namespace

std::string modulus_text(const ZZ &p) {
    std::string digits = decimal(p);
    if (digits.size() <= max_modulus_digits)
        return digits;
    // Near a power of two, as the moduli people name are: 2^k - c or 2^k + c.
    for (long k : {NumBits(p), NumBits(p) - 1}) {
        const ZZ offset = p - power2_ZZ(k);
        if (NumBits(offset) <= 32)
            return "2^" + std::to_string(k) + (sign(offset) < 0 ? " - " : " + ") +
                   decimal(abs(offset));
    }
    return "a " + std::to_string(NumBits(p)) + "-bit modulus";
}

RowDone sweep_progress(bool quadratic, long krok) {
    auto progress = std::make_shared<Progress>(quadratic, krok);
    return
        [progress](long done, long total, const SweepRow &row) { (*progress)(done, total, row); };
}

// What the plot's legend calls each column.
std::string legend(const std::string &name, const ZZ &p) {
    if (name == "ntl_ZZ_pX")
        return "NTL GCD on ZZ_pX";
    const ModulusPath path = modulus_path(p);
    if (name == "ntl_ZZ_pX_xgcd")
        return "NTL XGCD on ZZ_pX";
    if (name == "ntl_polygcd_xgcd")
        return std::string("NTL XGCD as polygcd runs it (") +
               (path.library_on_words() ? "zz_pX" : "ZZ_pX") + ")";
    if (name == "xeuklid")
        return !path.kernel_name().empty() ? "extended euklid, " + path.kernel_name() + " kernel"
                                           : "extended euklid, on ZZ_pX";
    if (name == "ntl_polygcd")
        return std::string("NTL GCD as polygcd runs it (") +
               (path.library_on_words() ? "zz_pX" : "ZZ_pX") + ")";
    switch (path.residues) {
    case Residues::words:
        return "euklid, " + path.kernel_name() + " kernel";
    case Residues::multiword:
        return "euklid, multi-word, " + path.kernel_name() + " kernel";
    case Residues::big_integers:
        break;
    }
    return "euklid, on ZZ_pX";
}

Figure sweep_figure(const ZZ &p, long opak, bool compare, bool log,
                    const std::vector<Computation> &computations, const std::vector<SweepRow> &rows,
                    const std::vector<Fit> &fits, const Crossover &overtaking,
                    const std::string &label) {
    Figure figure;
    const std::string runs = std::to_string(opak) + (opak == 1 ? " run" : " runs");
    const std::string modulus = label.empty() ? modulus_text(p) : label;
    const bool extended = std::any_of(computations.begin(), computations.end(),
                                      [](const Computation &c) { return c.name == "xeuklid"; });
    if (extended)
        figure.title =
            "polygcd's extended GCDs modulo " + modulus + ", " + runs + " of each per size";
    else
        figure.title = compare
                           ? "polygcd's GCDs modulo " + modulus + ", " + runs + " of each per size"
                           : "NTL GCD modulo " + modulus + ", " + runs + " per size";
    figure.ylabel = extended ? "seconds per extended GCD" : "seconds per GCD";
    figure.log = log;
    const bool fitted = !fits.empty();
    // The plot shows seconds per GCD, each row's total over its runs, as the
    // fits and the spreads of single runs are.
    const double runs_per_row = opak > 0 ? static_cast<double>(opak) : 1;
    for (std::size_t k = 0; k < computations.size(); ++k) {
        Curve curve{legend(computations[k].name, p), {}};
        for (const SweepRow &row : rows) {
            curve.seconds.push_back(row.seconds[k] / runs_per_row);
            if (fitted && opak > 1) {
                curve.low.push_back(row.fastest[k]);
                curve.high.push_back(row.slowest[k]);
            }
        }
        if (fitted && fits[k].ok) {
            curve.fitted = true;
            curve.fit_c = fits[k].c;
            curve.fit_k = fits[k].k;
        }
        figure.curves.push_back(curve);
    }
    if (overtaking.kind == Crossover::at)
        figure.crossover = overtaking.size;
    for (const SweepRow &row : rows)
        figure.sizes.push_back(row.size);
    return figure;
}

} // namespace polygcd
