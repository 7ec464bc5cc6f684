// What a sweep's figures say: the fitted growth and the crossover, on
// synthetic rows whose answer is known, and on euklid timed by a clock that
// counts its work; then polygcd-sweep --fit as a black box.
#include "euklid/euklid.h"
#include "kernels/word/kernel.h"
#include "support/patterns.h"
#include "support/run_process.h"
#include "sweep/fit.h"

#include <NTL/ZZ_pX.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <random>
#include <sstream>

using namespace NTL;
using namespace polygcd;

namespace {

constexpr double resolution = 1e-6;

// Rows of sizes first, first + step, ... (count of them) whose one column
// is opak runs of c * size^k each, times a seeded noise factor.
std::vector<SweepRow> power_rows(double c, double k, long first, long step, long count, long opak,
                                 double noise = 0) {
    std::mt19937_64 rng(static_cast<std::uint64_t>(count * 7919 + first));
    std::uniform_real_distribution<double> factor(1 - noise, 1 + noise);
    std::vector<SweepRow> rows;
    for (long i = 0; i < count; ++i) {
        const long size = first + i * step;
        const double per_run = c * std::pow(static_cast<double>(size), k) * factor(rng);
        rows.push_back({size, {per_run * static_cast<double>(opak)}});
    }
    return rows;
}

TEST(Fit, RecoversAKnownPowerLaw) {
    const Fit exact = fit_growth(power_rows(3e-9, 2, 1000, 1000, 20, 4), 0, 4, resolution);
    ASSERT_TRUE(exact.ok);
    EXPECT_NEAR(exact.k, 2, 1e-9);
    EXPECT_NEAR(exact.c / 3e-9, 1, 1e-9); // per run, not per row
    EXPECT_NEAR(exact.r2, 1, 1e-12);
    EXPECT_EQ(exact.first_size, 1000);
    EXPECT_EQ(exact.last_size, 20000);
    EXPECT_EQ(exact.rows, 20);
    EXPECT_EQ(
        fit_line("euklid", exact),
        "# euklid: seconds per run ~ 3e-09 * size^2.00 (R^2 1.000, sizes 1000..20000, 20 rows)");

    // 20% noise on a slope of 1.5: still close, with R^2 a little below 1.
    const Fit noisy = fit_growth(power_rows(2e-7, 1.5, 500, 500, 40, 1, 0.2), 0, 1, resolution);
    ASSERT_TRUE(noisy.ok);
    EXPECT_NEAR(noisy.k, 1.5, 0.1);
    EXPECT_GT(noisy.r2, 0.9);
    EXPECT_LT(noisy.r2, 1);
}

TEST(Fit, LeavesOutRowsNearTheClocksResolutionAndSizeZero) {
    // Sizes 1..9 at 1e-9 s * size: far below 100 ticks of 1 us. Then
    // 5e-5 s (50 ticks, out), 2e-4 s and 8e-4 s (in), and a size 0, however
    // slow, which has no logarithm. Noise on the small rows would tilt the
    // fit if they were in.
    std::vector<SweepRow> rows = power_rows(1e-9, 3, 1, 1, 9, 1);
    for (long size : {50000, 200000, 800000})
        rows.push_back({size, {1e-9 * static_cast<double>(size)}});
    rows.push_back({0, {1.0}});
    const Fit fit = fit_growth(rows, 0, 1, resolution);
    ASSERT_TRUE(fit.ok);
    EXPECT_EQ(fit.rows, 2);
    EXPECT_EQ(fit.first_size, 200000);
    EXPECT_EQ(fit.last_size, 800000);
    EXPECT_NEAR(fit.k, 1, 1e-9);
}

// The 100 ticks are a row's total, not a run's: ten runs of 20 ticks each
// make a row of 200, which the fit uses.
TEST(Fit, TheClocksLimitIsOnTheRowsTotal) {
    const std::vector<SweepRow> rows = {{1000, {10 * 20e-6}}, {2000, {10 * 80e-6}}};
    const Fit fit = fit_growth(rows, 0, 10, resolution);
    ASSERT_TRUE(fit.ok);
    EXPECT_EQ(fit.rows, 2);
    EXPECT_NEAR(fit.k, 2, 1e-9);
    EXPECT_NEAR(fit.c, 20e-6 / 1e6, 1e-20); // 20 us at size 1000, per run
}

// R^2 of a known scatter, on the logarithms: sizes 1, 2, 4 and times 1, e,
// e give x in steps of log 2 (0, 1, 2 of them) and y = 0, 1, 1, whose
// correlation is sqrt(3)/2: R^2 is 3/4, not r. A flat line, the same time
// per run at two sizes, is explained whole (R^2 1, slope 0).
TEST(Fit, RSquaredIsTheSquareOfTheCorrelation) {
    const double e = std::exp(1.0);
    const std::vector<SweepRow> scatter = {{1, {1.0}}, {2, {e}}, {4, {e}}};
    const Fit fit = fit_growth(scatter, 0, 1, resolution);
    ASSERT_TRUE(fit.ok);
    EXPECT_NEAR(fit.r2, 0.75, 1e-12);
    const std::vector<SweepRow> flat = {{1000, {0.5}}, {4000, {0.5}}};
    const Fit level = fit_growth(flat, 0, 1, resolution);
    ASSERT_TRUE(level.ok);
    EXPECT_NEAR(level.k, 0, 1e-12);
    EXPECT_EQ(level.r2, 1);
}

TEST(Fit, OneRowOrNoneIsTooFewToFit) {
    const std::vector<SweepRow> one = {{1000, {0.5}}}, none = {};
    const std::vector<SweepRow> same_size = {{1000, {0.5}}, {1000, {0.6}}};
    for (const auto *rows : {&one, &none, &same_size}) {
        const Fit fit = fit_growth(*rows, 0, 1, resolution);
        EXPECT_FALSE(fit.ok);
    }
    EXPECT_FALSE(fit_growth(power_rows(1e-9, 2, 1000, 1000, 5, 0), 0, 0, resolution).ok);
    // A failed fit still counts the rows it could use.
    const Fit single = fit_growth(one, 0, 1, resolution);
    EXPECT_EQ(single.rows, 1);
    EXPECT_EQ(fit_line("ntl_ZZ_pX", single),
              "# ntl_ZZ_pX: too fast to fit (1 row above the clock's resolution, 2 of distinct "
              "sizes needed)");
}

// Rows of two columns, fast and slow, from their times per row.
std::vector<SweepRow> two_columns(const std::vector<long> &sizes, const std::vector<double> &fast,
                                  const std::vector<double> &slow) {
    std::vector<SweepRow> rows;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        rows.push_back({sizes[i], {fast[i], slow[i]}});
    return rows;
}

TEST(Crossover, InterpolatesBetweenTheRowsThatBracketIt) {
    // slow - fast: -2, -1, +3: crosses a quarter of the way from 2000 to 3000.
    const Crossover x =
        crossover(two_columns({1000, 2000, 3000, 4000}, {5, 6, 7, 8}, {3, 5, 10, 20}), 0, 1);
    ASSERT_EQ(x.kind, Crossover::at);
    EXPECT_DOUBLE_EQ(x.size, 2250);
    EXPECT_EQ(x.below, 2000);
    EXPECT_EQ(x.above, 3000);
    EXPECT_EQ(crossover_line("ntl_polygcd", "euklid", x),
              "# crossover: ntl_polygcd is faster than euklid from size 2250 (between rows 2000 "
              "and 3000)");
}

TEST(Crossover, AtARowExactly) {
    // Equal at 2000, the fast one faster from there on: the crossover is 2000.
    const Crossover x = crossover(two_columns({1000, 2000, 3000}, {5, 6, 7}, {3, 6, 10}), 0, 1);
    ASSERT_EQ(x.kind, Crossover::at);
    EXPECT_DOUBLE_EQ(x.size, 2000);
}

TEST(Crossover, NoneInTheRangeSwept) {
    const std::vector<long> sizes = {10, 20, 30};
    const Crossover slow_wins = crossover(two_columns(sizes, {5, 6, 7}, {1, 2, 3}), 0, 1);
    EXPECT_EQ(slow_wins.kind, Crossover::slow_throughout);
    EXPECT_EQ(crossover_line("a", "b", slow_wins),
              "# crossover: none in sizes 10..30 (b is faster throughout)");
    const Crossover fast_wins = crossover(two_columns(sizes, {1, 2, 3}, {5, 6, 7}), 0, 1);
    EXPECT_EQ(fast_wins.kind, Crossover::fast_throughout);
    EXPECT_EQ(crossover_line("a", "b", fast_wins),
              "# crossover: none in sizes 10..30 (a is faster throughout)");
    const Crossover before = crossover(two_columns(sizes, {1, 6, 7}, {5, 2, 3}), 0, 1);
    EXPECT_EQ(before.kind, Crossover::none);
    EXPECT_EQ(crossover_line("a", "b", before),
              "# crossover: none in sizes 10..30 (a is faster at the smaller sizes, b at the "
              "larger)");
    EXPECT_EQ(crossover({}, 0, 1).kind, Crossover::no_rows);
    // Equal is no winner (as a sweep of empty rows gives: all times 0).
    const Crossover tie = crossover(two_columns(sizes, {0, 0, 0}, {0, 0, 0}), 0, 1);
    EXPECT_EQ(crossover_line("a", "b", tie),
              "# crossover: none in sizes 10..30 (equal times throughout)");
}

// On the plot's log-log scale the lines between rows cross where their
// logarithms do: between sizes 1000 and 4000, with fast 4 then 1 and slow 1
// then 4, at 2000, the geometric middle, where the linear scale has 2500.
TEST(Crossover, IsWhereTheDrawnLinesCrossOnEitherScale) {
    const auto rows = two_columns({1000, 4000}, {4, 1}, {1, 4});
    EXPECT_DOUBLE_EQ(crossover(rows, 0, 1).size, 2500);
    const Crossover x = crossover(rows, 0, 1, 0, true);
    ASSERT_EQ(x.kind, Crossover::at);
    EXPECT_NEAR(x.size, 2000, 1e-9);
}

// Times within the clock's resolution name no winner: such rows are passed
// over, and where all are (an OPAK of 0 times nothing), it is too fast to
// compare.
TEST(Crossover, ClockNoiseNamesNoWinner) {
    const double tick = 0.001; // 100 ticks are needed: 0.1 s
    const auto noise = two_columns({10, 20, 30}, {0.002, 0.001, 0}, {0, 0.003, 0.001});
    const Crossover x = crossover(noise, 0, 1, tick);
    EXPECT_EQ(x.kind, Crossover::too_fast);
    EXPECT_EQ(crossover_line("a", "b", x), "# crossover: none in sizes 10..30 (too fast to "
                                           "compare: no row's times are above the clock's "
                                           "resolution)");
    // A noisy row between two measured ones does not make a crossover.
    const auto mixed = two_columns({10, 20, 30}, {0.5, 0.001, 0.6}, {0.2, 0.009, 0.3});
    EXPECT_EQ(crossover(mixed, 0, 1, tick).kind, Crossover::slow_throughout);
    EXPECT_EQ(crossover(mixed, 0, 1).kind, Crossover::at);
}

TEST(SweepFit, OpakOfZeroComparesNothingAndANegativeOneIsRefused) {
    const ProcessResult zero =
        run_process(POLYGCD_SWEEP_BIN, {"--compare", "--fit", "7", "0", "0", "1", "0"}, "");
    ASSERT_EQ(zero.exit_status, 0) << zero.err;
    EXPECT_NE(zero.out.find("# crossover: none in sizes 0..0 (too fast to compare"),
              std::string::npos)
        << zero.out;
    const ProcessResult negative =
        run_process(POLYGCD_SWEEP_BIN, {"--compare", "--fit", "7", "1", "10", "1", "-1"}, "");
    EXPECT_EQ(negative.exit_status, 2);
    EXPECT_EQ(negative.err, "polygcd-sweep: OPAK must not be negative: -1\n");
}

// The "# " lines of an output, and the rest.
std::pair<std::vector<std::string>, std::string> split_comments(const std::string &out) {
    std::vector<std::string> comments;
    std::string rest;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        (line.rfind("# ", 0) == 0 ? comments.push_back(line), rest : rest += line + "\n");
    return {comments, rest};
}

const std::regex fit_form(R"(# (ntl_ZZ_pX|ntl_polygcd|euklid): seconds per run ~ [0-9.e+-]+ \* )"
                          R"(size\^(-?[0-9]+\.[0-9]{2}) \(R\^2 [0-9.]+, sizes [0-9]+\.\.[0-9]+, )"
                          R"([0-9]+ rows\)|# (ntl_ZZ_pX|ntl_polygcd|euklid): too fast to fit .*)");

// euklid's work grows with the square of the size. The clock here counts
// that work, not seconds: each division adds its divisor's length, the row
// it updates, so the verdict is the same on any machine, however loaded.
TEST(SweepFit, EuklidIsQuadraticOnAClockThatCountsItsWork) {
    constexpr std::uint64_t p = 2147483647;
    ZZ_p::init(to_ZZ(static_cast<long>(p)));
    SetSeed(to_ZZ(18));
    static std::clock_t work = 0;
    const Computation counted{"euklid",
                              [](const ZZ_pX &a, const ZZ_pX &b) {
                                  const WordPoly wa = to_WordPoly(a), wb = to_WordPoly(b);
                                  return std::function<void()>([wa, wb] {
                                      WordPoly x;
                                      try_euklid(x, wa, wb, word_modulus(p, scalar_kernel),
                                                 [](long degree, long) { work += degree + 1; });
                                  });
                              },
                              {}};
    const std::vector<SweepRow> rows =
        time_computations(500, 4000, 500, 2, {counted}, {}, true, [] { return work; });
    const Fit fit = fit_growth(rows, 0, 2, 1.0 / CLOCKS_PER_SEC);
    ASSERT_TRUE(fit.ok);
    EXPECT_EQ(fit.rows, 8);
    EXPECT_GE(fit.k, 1.8) << fit_line("euklid", fit);
    EXPECT_LE(fit.k, 2.2) << fit_line("euklid", fit);
    EXPECT_GT(fit.r2, 0.99);
    // Each run counted on its own: the same pair, the same work.
    for (const SweepRow &row : rows)
        EXPECT_EQ(row.fastest[0], row.slowest[0]) << row.size;
}

// Through the program: the lines are well formed and their exponents read
// as numbers (their values are the machine's).
TEST(SweepFit, LinesAreWellFormed) {
    const ProcessResult r = run_process(
        POLYGCD_SWEEP_BIN, {"--compare", "--fit", "2147483647", "2000", "8000", "2000", "2"}, "");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const auto [comments, table] = split_comments(r.out);
    ASSERT_EQ(comments.size(), 4u) << r.out;
    const char *names[] = {"ntl_ZZ_pX", "ntl_polygcd", "euklid"};
    for (std::size_t i = 0; i < 3; ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(comments[i], m, fit_form)) << comments[i];
        EXPECT_EQ(m[1].str().empty() ? m[3].str() : m[1].str(), names[i]);
    }
    EXPECT_TRUE(std::regex_match(comments[3], std::regex("# crossover: .*"))) << comments[3];
    EXPECT_EQ(table.substr(0, 7), "{{2000,");
}

// With --csv the comment lines follow the CSV, which still parses: the
// columns of single runs after today's, and each row's mean run between its
// fastest and slowest.
TEST(SweepFit, CsvStillParsesAndItsSpreadHoldsTheMean) {
    const long opak = 3;
    const ProcessResult r = run_process(
        POLYGCD_SWEEP_BIN,
        {"--compare", "--csv", "--fit", "2147483647", "1", "601", "150", std::to_string(opak)}, "");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const auto [comments, csv] = split_comments(r.out);
    EXPECT_EQ(comments.size(), 4u);
    EXPECT_EQ(r.out.find("# "), csv.size()) << "the comments come after the CSV";
    std::istringstream lines(csv);
    std::string header;
    std::getline(lines, header);
    // Each column's unit in its name: the totals of a row's runs, then the
    // fastest and slowest single run.
    EXPECT_EQ(header, "size,ntl_ZZ_pX,ntl_polygcd,euklid,ntl_ZZ_pX_run_min,ntl_ZZ_pX_run_max,"
                      "ntl_polygcd_run_min,ntl_polygcd_run_max,euklid_run_min,euklid_run_max");
    int rows = 0;
    for (std::string line; std::getline(lines, line); ++rows) {
        std::vector<double> v;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, ',');)
            v.push_back(std::stod(field));
        ASSERT_EQ(v.size(), 10u) << line;
        for (std::size_t k = 0; k < 3; ++k) {
            const double mean = v[1 + k] / static_cast<double>(opak);
            EXPECT_LE(v[4 + 2 * k], mean * (1 + 1e-9)) << line;
            EXPECT_GE(v[5 + 2 * k], mean * (1 - 1e-9)) << line;
        }
    }
    EXPECT_EQ(rows, 5);
}

} // namespace
