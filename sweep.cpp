// polygcd-sweep: times the library's GCD modulo P on random polynomials of
// sizes MEZ1, MEZ1 + KROK, ... up to MEZ2, OPAK times each, and prints the
// table that mereni writes; optionally plots it. With --compare it times all
// three computations that polygcd compares.
#include "kernels/word/kernel.h"
#include "modulus/path.h"
#include "process/cli.h"
#include "process/failure.h"
#include "process/progress.h"
#include "sweep/computations.h"
#include "sweep/crossover.h"
#include "sweep/fit.h"
#include "sweep/mereni.h"
#include "sweep/plot.h"
#include "sweep/report.h"
#include "text/notation.h"
#include "text/polytext.h"

#include <NTL/ZZ_p.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace NTL;
using namespace polygcd;

namespace {

// The delimiter usage( is needed because the text itself contains a closing parenthesis followed
// by a double quote, in the sample crossover lines under --crossover; a plain raw string would end
// there.
constexpr const char *usage =
    R"usage(usage: polygcd-sweep [--compare] [--bezout] [--csv] [--fit] [--seed N] [--plot FILE [--log]]
                     [P MEZ1 MEZ2 KROK OPAK]
       polygcd-sweep --crossover [--bezout] [--limit N] [--csv] [--seed N] [--plot FILE [--log]]
                     [P [OPAK]]

Times NTL's GCD of two random polynomials modulo P, for sizes MEZ1, MEZ1+KROK,
... up to MEZ2 (coefficients per polynomial), OPAK GCDs per size, and prints
the table {{size,seconds}, ...} on standard output: seconds of processor
time, each row's total over its OPAK GCDs (a plot shows them per GCD).
P is any integer from 2 up, in decimal or as an integer expression of
integers with ^, *, + and -, such as '2^127 - 1' (one argument).

With no numbers: P 2147483647, sizes 100 to 2000 step 100, 5 repetitions.

  --compare    time the three computations polygcd compares, on the same
               pair, OPAK times each: rows {size,ntl_ZZ_pX,ntl_polygcd,euklid}
               ntl_ZZ_pX    NTL's GCD on ZZ_pX (the plain table's column)
               ntl_polygcd  NTL's GCD as polygcd runs it (zz_pX for a prime
                            below 2^60, otherwise ZZ_pX)
               euklid       euklid as polygcd runs it (on words below 2^63,
                            on multi-word residues above)
  --bezout     time the extended Euclid instead, OPAK times each on the same
               pair: rows {size,ntl_polygcd_xgcd,xeuklid}, with --compare
               {size,ntl_ZZ_pX_xgcd,ntl_polygcd_xgcd,xeuklid}
               ntl_ZZ_pX_xgcd    NTL's XGCD on ZZ_pX
               ntl_polygcd_xgcd  NTL's XGCD on zz_pX for a prime below
                                 2^60, otherwise on ZZ_pX
               xeuklid           the extended euklid as polygcd --bezout
                                 runs it, both cofactors
  --csv        the table as CSV: a header line, then a line per row
  --fit        after the table, "# " lines: per computation the power law
               seconds per run ~ c * size^k fitted (least squares on
               logarithms) to the rows well above the clock's resolution,
               and with --compare the size from which ntl_polygcd is
               faster than euklid (with --bezout, ntl_polygcd_xgcd than
               xeuklid); each run is also timed on its own, so
               CSV gains NAME_run_min and NAME_run_max (fastest and
               slowest run, seconds per run)
               and a plot draws them as error bars, and the fitted curves
               dashed. An exponent over a short range is a local slope,
               not a complexity class.
  --crossover  find the size from which ntl_polygcd is faster than euklid
               (with --bezout, ntl_polygcd_xgcd than xeuklid) without a
               range: sizes doubled from 64 until the order flips, then
               bisected; each point timed OPAK times (3 by default) and
               again twice as often while the two sides' fastest and
               slowest runs overlap, up to 10 seconds a point. Prints the
               points {size,ntl_polygcd,euklid} in seconds per GCD, then
               the line "# crossover: S (euklid faster at A, ntl_polygcd
               faster at B; P, kernel K)", or "# crossover: none below N
               (euklid faster throughout; ...)"
  --limit N    with --crossover: the largest size tried (262144)
  --seed N     seed the random polynomials (otherwise the library's fixed
               default, so a table is reproducible)
  --plot FILE  also draw seconds against size into FILE (.svg or .png),
               with gnuplot; one curve per computation
  --log        with --plot: both axes logarithmic
  --help       show this help
  --version    show the version

While it runs, a status line on standard error, when that is a terminal.
)usage";

// Bad arguments end the run with one line and status 2, as command-line
// tools do; arguments are shown with control characters escaped, so the
// message stays one line.
const CommandLine *command_line = nullptr;
// Short form for the checks and option handlers below, which have no CommandLine at hand. It
// dereferences command_line, so it may be called only while parse_arguments is running and after
// that function has pointed command_line at its own local line.
[[noreturn]] void bad_argument(const std::string &msg) { bad_argument(*command_line, msg); }

// The largest size the library can allocate a polynomial of: its vectors
// stop short of NTL_OVFBND bytes.
constexpr long max_size = NTL_OVFBND / static_cast<long>(sizeof(ZZ_p)) - 1;

// Reads a whole number for the option or operand called name, which serves only to word the two
// messages. Neither failing branch returns, so the caller gets a value that fits a long; limits
// such as at least 1 or not negative are left to parse_arguments.
long parse_long(const std::string &name, const std::string &text) {
    long v = 0;
    const NumberError e = parse_whole_number(v, text);
    if (e == NumberError::not_a_number)
        bad_argument(name + " is not an integer: '" + text + "'");
    if (e == NumberError::out_of_range)
        bad_argument(name + " is out of range: " + text);
    return v;
}

// P: an integer, an optional sign and decimal digits of any length, read as
// polygcd reads its modulus; or an integer expression such as 2^127 - 1
// (text/notation.h), with white space between its tokens.
ZZ parse_modulus(const std::string &text) {
    // The value is not range-checked here: parse_arguments refuses a P below 2 once the operands
    // are read, in either mode.
    ZZ p;
    NotationError error;
    if (!read_integer_expression(p, text, 1, error)) {
        std::string detail;
        // The column and reason are added only when the text has a ^ or *, that is, when it was
        // meant as an expression. For a plain word such as abc the quoted text says enough.
        if (text.find_first_of("^*") != std::string::npos)
            detail = " (column " + std::to_string(error.column) + ": " + error.what + ")";
        bad_argument("P is not an integer: '" + text + "'" + detail);
    }
    return p;
}

// How a plot names P written as an expression: as written, its white space
// made single blanks; empty for an integer, which the plot names itself.
std::string expression_label(const std::string &text) {
    // Only ^ or * makes a text an expression here: 5 + 2 gives an empty label, and the places that
    // use the label then fall back to the value, 7.
    if (text.find_first_of("^*") == std::string::npos)
        return {};
    std::string label;
    std::istringstream words(text);
    // Extraction by words drops leading and trailing white space and takes any run of it as one
    // separator, and the blank goes before every word but the first: "  2^127   -  1" becomes
    // "2^127 - 1".
    for (std::string word; words >> word;)
        label += (label.empty() ? "" : " ") + word;
    return label;
}

// Goes through NTL's stream output because std::to_string has no overload for ZZ, and the messages
// need the digits inside a string.
std::string decimal(const ZZ &x) {
    std::ostringstream s;
    s << x;
    return s.str();
}

// The settings of one run. The initial values are the sweep done when no numbers are given: 100 to
// 2000 in steps of 100 makes 20 sizes, with 5 GCDs each. parse_arguments overwrites what the
// command line names, and the rest of the program only reads the result.
struct Arguments {
    ZZ p = conv<ZZ>(2147483647L);
    long mez1 = 100, mez2 = 2000, krok = 100, opak = 5;
    // Kept apart from seed so that --seed 0 is a real seed, distinct from no --seed at all.
    bool seeded = false;
    long seed = 0;
    std::string plot_file;
    std::string p_label; // P as an expression, for the plot
    bool compare = false, csv = false, log = false, fit = false;
    bool bezout = false;    // the extended Euclid's columns
    bool crossover = false; // --crossover: search instead of a sweep
    // 262144. parse_arguments compares against the same number to notice a --limit given without
    // --crossover, so the two places must change together.
    long limit = 1L << 18;  // its largest size
};

// Works in three stages: the option handlers fill args while parse_command_line runs, then the
// remaining operands are read by position, by a different rule for --crossover than for a sweep,
// and last the values are checked. The checks also run over defaults that were not overridden, so
// the defaults must pass them. A failed check ends the run before anything has been timed.
Arguments parse_arguments(int argc, char **argv) {
    Arguments args;
    // Makes a handler that sets one bool. The handler holds a reference to the member of args, not
    // a copy, so it must not be called once args is gone.
    const auto flag = [](bool &setting) {
        return [&setting](const std::string &) { setting = true; };
    };
    CommandLine line{
        "polygcd-sweep", usage, [] { return version_text("polygcd-sweep"); }, {}, true};
    line.options = {
        {"--compare", false, flag(args.compare)},
        {"--bezout", false, flag(args.bezout)},
        {"--csv", false, flag(args.csv)},
        {"--log", false, flag(args.log)},
        {"--fit", false, flag(args.fit)},
        {"--crossover", false, flag(args.crossover)},
        {"--limit", true,
         [&](const std::string &value) { args.limit = parse_long("--limit", value); }},
        {"--seed", true,
         [&](const std::string &value) {
             args.seed = parse_long("--seed", value);
             args.seeded = true;
         }},
        {"--plot", true,
         [&](const std::string &value) {
             // An empty name has to be refused here, since an empty plot_file later means that no
             // plot was asked for.
             if (value.empty())
                 bad_argument("--plot needs a file name");
             args.plot_file = value;
         }},
    };
    // Must come before parse_command_line: the handlers for --limit, --seed and --plot run inside
    // it and may call the short bad_argument.
    command_line = &line;
    const std::vector<std::string> numbers = parse_command_line(line, argc, argv);

    // A search picks its own sizes, so it takes at most P and OPAK. MEZ1, MEZ2 and KROK keep their
    // defaults, which pass the checks further down.
    if (args.crossover) {
        if (numbers.size() > 2)
            bad_argument("--crossover takes P and OPAK at most; got " +
                         std::to_string(numbers.size()) + " numbers");
        if (args.fit)
            bad_argument("--crossover and --fit do not go together");
        // Replaces the sweep's default of 5 before the optional second operand is read, so that an
        // OPAK on the command line still wins.
        args.opak = 3;
        if (!numbers.empty()) {
            args.p = parse_modulus(numbers[0]);
            args.p_label = expression_label(numbers[0]);
        }
        if (numbers.size() == 2)
            args.opak = parse_long("OPAK", numbers[1]);
        // Stricter than the sweep, which accepts 0: search_crossover divides each total by the
        // number of runs.
        if (args.opak < 1)
            bad_argument("OPAK must be at least 1 with --crossover: " + std::to_string(args.opak));
        // 64 is the size the doubling starts from, so a smaller limit would leave nothing to try.
        if (args.limit < 64 || args.limit > max_size)
            bad_argument("--limit must be from 64 to " + std::to_string(max_size) + ": " +
                         std::to_string(args.limit));
    } else if (args.limit != (1L << 18)) {
        bad_argument("--limit needs --crossover");
    }
    // The five operands go by position, so a partial list is refused rather than filled up from
    // the defaults.
    if (!args.crossover && !numbers.empty() && numbers.size() != 5)
        bad_argument("expected P MEZ1 MEZ2 KROK OPAK, or none of them; got " +
                     std::to_string(numbers.size()) + " numbers");
    if (numbers.size() == 5) {
        args.p = parse_modulus(numbers[0]);
        args.p_label = expression_label(numbers[0]);
        args.mez1 = parse_long("MEZ1", numbers[1]);
        args.mez2 = parse_long("MEZ2", numbers[2]);
        args.krok = parse_long("KROK", numbers[3]);
        args.opak = parse_long("OPAK", numbers[4]);
    }
    // NTL needs a modulus above 1 for ZZ_p::init, which main calls with this value.
    if (args.p < 2)
        bad_argument("P must be at least 2: " + decimal(args.p));
    if (args.mez1 < 0)
        bad_argument("MEZ1 must not be negative: " + std::to_string(args.mez1));
    if (args.mez2 < 0)
        bad_argument("MEZ2 must not be negative: " + std::to_string(args.mez2));
    if (args.mez1 > max_size)
        bad_argument("MEZ1 is too large: " + std::to_string(args.mez1) + " (at most " +
                     std::to_string(max_size) + ")");
    if (args.mez2 > max_size)
        bad_argument("MEZ2 is too large: " + std::to_string(args.mez2) + " (at most " +
                     std::to_string(max_size) + ")");
    // Sizes advance by KROK, so a step of 0 would never get from MEZ1 to MEZ2.
    if (args.krok < 1)
        bad_argument("KROK must be at least 1: " + std::to_string(args.krok));
    if (args.opak < 0)
        bad_argument("OPAK must not be negative: " + std::to_string(args.opak));
    // Checked here rather than when the figure is drawn, so that a wrong file ending does not show
    // up only after a long run of timing.
    if (!args.plot_file.empty() && !plottable(args.plot_file))
        bad_argument("the --plot file must end in .svg or .png: " + args.plot_file);
    // Equal bounds are fine and give a single size.
    if (!args.crossover && args.mez1 > args.mez2)
        bad_argument("MEZ1 is above MEZ2: " + std::to_string(args.mez1) + " > " +
                     std::to_string(args.mez2) + " (no sizes to time)");
    if (args.log && args.plot_file.empty())
        bad_argument("--log needs --plot");
    // Logarithmic axes show positive sizes only; the sizes are MEZ1,
    // MEZ1 + KROK, ..., so with MEZ1 = 0 the next is KROK.
    if (!args.crossover && args.log && args.mez1 == 0 && args.krok > args.mez2)
        bad_argument("--log needs a size above 0; the only size is 0");
    return args;
}

// Keeps the order of the computations, because the names head the columns of figures that stand in
// that same order in each row.
std::vector<std::string> names_of(const std::vector<Computation> &computations) {
    std::vector<std::string> names;
    names.reserve(computations.size());
    for (const Computation &c : computations)
        names.push_back(c.name);
    return names;
}

// The figure drawn into file, or the run ended with why it could not be.
void plot_or_fail(const Figure &figure, const std::string &file) {
    // plot reports failure as text, and an empty string means the figure was drawn.
    const std::string error = plot(figure, file);
    if (!error.empty())
        fail(("polygcd-sweep: " + printable_text(error)).c_str());
}

// --crossover: the search, its points as a table (seconds per GCD), its
// line, and its plot.
void search_crossover(const Arguments &args) {
    // With false the extended set leaves out the ZZ_pX column, while polygcd_computations gives
    // three. Taking the last two below suits both, as long as each list ends with the library's
    // computation followed by euklid's.
    std::vector<Computation> all =
        args.bezout ? bezout_computations(args.p, false) : polygcd_computations(args.p);
    // The library's as polygcd runs it against euklid's: the last two.
    const std::vector<Computation> two(all.end() - 2, all.end());
    CrossoverSearch search;
    search.limit = args.limit;
    search.min_runs = args.opak;
    // Times one size: with equal bounds and step 1 the sweep has a single row, which front()
    // takes. The final true asks for each run's own time, needed for fastest and slowest. Only
    // seconds is a total and has to be divided: 3 runs adding up to 0.6 s give a mean of 0.2 s.
    // Index 0 is the library's side and goes to fast, index 1 is euklid's and goes to slow.
    const MeasurePoint measure = [&](long size, long runs) {
        const SweepRow row = time_computations(size, size, 1, runs, two, {}, true).front();
        const double n = static_cast<double>(runs);
        CrossoverPoint point{size, runs, {}, {}};
        point.fast = {row.seconds[0] / n, row.fastest[0], row.slowest[0]};
        point.slow = {row.seconds[1] / n, row.fastest[1], row.slowest[1]};
        return point;
    };
    const CrossoverFound found = find_crossover(search, measure, [](const CrossoverPoint &p) {
        show_progress("crossover: size " + std::to_string(p.size) + ", " + std::to_string(p.runs) +
                      " runs each, up to 10 s a point");
    });
    // The status line has to go before the table is printed, or the two would mix on a terminal.
    clear_progress();
    std::vector<SweepRow> rows;
    // The search does not visit sizes in rising order: after 64, 128, 256 a bisection may go back
    // to 192. The table and the plot's curves want them sorted.
    for (const CrossoverPoint &p : points_by_size(found))
        rows.push_back({p.size, {p.fast.mean, p.slow.mean}});
    if (args.csv)
        write_csv(std::cout, names_of(two), rows);
    else
        write_table(std::cout, rows);
    const ModulusPath path = modulus_path(args.p);
    const std::string where = (args.p_label.empty() ? decimal(args.p) : args.p_label) +
                              (!path.kernel_name().empty() ? ", kernel " + path.kernel_name()
                                                           : ", on the library's big integers");
    std::cout << crossover_search_line(found, two[0].name, two[1].name, args.limit, where) << '\n';
    // The results go out before plotting starts, so a plot that fails does not take the table with
    // it.
    flush_or_fail(std::cout);
    if (!args.plot_file.empty()) {
        // Stays at its default unless the search found a size, so no crossover is passed to the
        // figure when euklid was faster throughout.
        Crossover marked;
        if (found.kind == CrossoverFound::at) {
            marked.kind = Crossover::at;
            marked.size = found.size;
        }
        // The number of runs is passed as 1 because these rows already hold seconds per GCD;
        // passing OPAK would have them divided a second time.
        Figure figure =
            sweep_figure(args.p, 1, true, args.log, two, rows, {}, marked, args.p_label);
        // Replaces the title sweep_figure chose, since this figure shows a search and not a sweep
        // over a given range.
        figure.title = (args.bezout ? "Where NTL's XGCD overtakes the extended euklid modulo "
                                    : "Where NTL's GCD overtakes euklid modulo ") +
                       (args.p_label.empty() ? modulus_text(args.p) : args.p_label);
        plot_or_fail(figure, args.plot_file);
    }
}

} // namespace

// The arguments are settled first, then the modulus and the seed are set, and only then is
// anything timed. After that either the search does all the output itself, or the sweep prints its
// table, the fitted lines and the plot, in that order.
int main(int argc, char **argv) {
    start_program();
    const Arguments args = parse_arguments(argc, argv);
    // Columns, each a computation: mereni's one, polygcd's three, or the
    // extended Euclid's.
    const bool columns = args.compare || args.bezout;
    if (columns)
        forced_kernel(); // a POLYGCD_KERNEL this processor cannot run ends the run here
    return run_program([&] {
        // NTL keeps the current modulus as global state, and ZZ_p and ZZ_pX values may be made
        // only once it is set, so this precedes both ways of timing.
        ZZ_p::init(args.p);
        // Has to come before the timing, which draws the random polynomials. Without --seed the
        // generator is left alone, and repeated runs see the same polynomials.
        if (args.seeded)
            SetSeed(to_ZZ(args.seed));

        if (args.crossover) {
            search_crossover(args);
            // Leaves only the lambda; the exit status still comes from run_program.
            return;
        }
        // --bezout is tested first, so together with --compare it gives the extended computations,
        // and --compare then merely adds the ZZ_pX column to them.
        const std::vector<Computation> computations =
            args.bezout    ? bezout_computations(args.p, args.compare)
            : args.compare ? polygcd_computations(args.p)
                           : std::vector<Computation>{ntl_gcd_computation()};
        // The last argument turns on timing each run on its own, which is wanted only for the
        // fit's error bars and extra CSV columns.
        const std::vector<SweepRow> rows =
            time_computations(args.mez1, args.mez2, args.krok, args.opak, computations,
                              sweep_progress(columns, args.krok), args.fit);
        clear_progress();
        if (args.csv)
            write_csv(std::cout,
                      columns ? names_of(computations) : std::vector<std::string>{"seconds"}, rows);
        else
            write_table(std::cout, rows);
        flush_or_fail(std::cout);

        // What the figures say, after the table: comment lines, which a CSV
        // reader told to skip comments passes over.
        const double resolution = clock_resolution();
        // Without --fit both this and overtaking stay as constructed and go to sweep_figure like
        // that, so the plot has no fitted curves.
        std::vector<Fit> fits;
        Crossover overtaking;
        if (args.fit) {
            for (std::size_t k = 0; k < computations.size(); ++k) {
                // One fit is pushed per computation, so fits[k] belongs to computations[k].
                fits.push_back(fit_growth(rows, k, args.opak, resolution));
                std::cout << fit_line(computations[k].name, fits.back()) << '\n';
            }
            // The guard also protects the subtraction below: the plain table has one computation,
            // and 1 - 2 in std::size_t would wrap to a huge index.
            if (columns) {
                // The library's as polygcd runs it against euklid's: the
                // last two columns.
                const std::size_t fast = computations.size() - 2, slow = computations.size() - 1;
                overtaking = crossover(rows, fast, slow, resolution, args.log);
                std::cout << crossover_line(computations[fast].name, computations[slow].name,
                                            overtaking)
                          << '\n';
            }
            flush_or_fail(std::cout);
        }

        if (!args.plot_file.empty()) {
            const Figure figure = sweep_figure(args.p, args.opak, columns, args.log, computations,
                                               rows, fits, overtaking, args.p_label);
            plot_or_fail(figure, args.plot_file);
        }
    });
}
