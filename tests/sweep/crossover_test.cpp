// The crossover search with measurements that stand in for the machine's:
// power laws whose crossing is known, spreads that narrow with the runs, and
// a side that never wins; then the program's own search, briefly.
#include "support/run_process.h"
#include "sweep/crossover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

using namespace polygcd;

namespace {

// Seconds per run of each side at size n: the fast side 2e-5 n, the slow
// one 1e-9 n^2, equal at n = 20000. spread(runs) is each side's spread
// about its mean, as a fraction of it.
MeasurePoint model(double (*spread)(long runs), long *measurements = nullptr) {
    return [spread, measurements](long n, long runs) {
        if (measurements != nullptr)
            ++*measurements;
        const double fast = 2e-5 * static_cast<double>(n),
                     slow = 1e-9 * static_cast<double>(n) * static_cast<double>(n),
                     s = spread(runs);
        return CrossoverPoint{n,
                              runs,
                              {fast, fast * (1 - s), fast * (1 + s)},
                              {slow, slow * (1 - s), slow * (1 + s)}};
    };
}

double narrow(long) { return 0.01; }

TEST(CrossoverSearch, DoublesThenBisectsToWhereTheSidesCross) {
    CrossoverSearch search;
    const CrossoverFound found = find_crossover(search, model(narrow));
    ASSERT_EQ(found.kind, CrossoverFound::at);
    // The slow side wins up to 16384, the fast one from 32768; the bracket
    // ends within a sixteenth of its top, and the power laws cross exactly
    // where the log-log line through its points does.
    EXPECT_LT(found.slow_at, 20000);
    EXPECT_GT(found.fast_at, 20000);
    EXPECT_LE(found.fast_at - found.slow_at, found.fast_at / 16);
    EXPECT_NEAR(found.size, 20000, 1);
    EXPECT_EQ(found.points.front().size, 64);
    EXPECT_EQ(found.points[9].size, 32768); // 64 doubled nine times
    for (const CrossoverPoint &p : found.points)
        EXPECT_EQ(p.runs, 3); // decided at once
    EXPECT_EQ(crossover_search_line(found, "ntl_polygcd", "euklid", search.limit,
                                    "2^31 - 1, kernel avx512"),
              "# crossover: " + std::to_string(std::lround(found.size)) + " (euklid faster at " +
                  std::to_string(found.slow_at) + ", ntl_polygcd faster at " +
                  std::to_string(found.fast_at) + "; 2^31 - 1, kernel avx512)");
    // One row per size, in order.
    const std::vector<CrossoverPoint> table = points_by_size(found);
    for (std::size_t i = 1; i < table.size(); ++i)
        EXPECT_LT(table[i - 1].size, table[i].size);
}

// Spreads that overlap until a point has 24 runs: near the crossing the
// runs double, 3, 6, 12, 24, until the order is clear; far from it they
// need not.
double wide_until_24(long runs) { return runs < 24 ? 0.6 : 0.001; }

TEST(CrossoverSearch, MoreRunsWhileTheSpreadsOverlap) {
    CrossoverSearch search;
    const CrossoverFound found = find_crossover(search, model(wide_until_24));
    ASSERT_EQ(found.kind, CrossoverFound::at);
    EXPECT_NEAR(found.size, 20000, 1);
    bool doubled = false;
    for (std::size_t i = 1; i < found.points.size(); ++i)
        if (found.points[i].size == found.points[i - 1].size) {
            EXPECT_EQ(found.points[i].runs, 2 * found.points[i - 1].runs);
            doubled = true;
        }
    EXPECT_TRUE(doubled);
    EXPECT_EQ(found.points.front().runs, 3); // 64: 20 times apart, clear at once
}

// Spreads that never part: a point doubles its runs until its budget is
// spent, and then the means decide.
double always_wide(long) { return 0.9; }

TEST(CrossoverSearch, ABudgetEndsAPointAndTheMeansDecide) {
    CrossoverSearch search;
    search.point_budget = 1;
    const CrossoverFound found = find_crossover(search, model(always_wide));
    ASSERT_EQ(found.kind, CrossoverFound::at);
    EXPECT_NEAR(found.size, 20000, 1);
    // Each point measured again only while its measurements so far stayed
    // within the budget.
    double spent = 0;
    for (std::size_t i = 0; i < found.points.size(); ++i) {
        const CrossoverPoint &p = found.points[i];
        if (i > 0 && p.size == found.points[i - 1].size) {
            EXPECT_LT(spent, search.point_budget) << p.size;
            EXPECT_EQ(p.runs, 2 * found.points[i - 1].runs);
        } else {
            spent = 0;
        }
        spent += static_cast<double>(p.runs) * (p.fast.mean + p.slow.mean);
    }
    EXPECT_GT(found.points.size(), 15u); // the small sizes took several measurements
}

double fast_never(long) { return 0.01; }

TEST(CrossoverSearch, NoneBelowTheLimitAndBelowTheFirstSize) {
    CrossoverSearch search;
    search.limit = 8192; // the slow side wins up to 20000
    const CrossoverFound none = find_crossover(search, model(fast_never));
    EXPECT_EQ(none.kind, CrossoverFound::none_below);
    EXPECT_EQ(none.points.back().size, 8192);
    EXPECT_EQ(crossover_search_line(none, "ntl_polygcd", "euklid", search.limit, "7, kernel x"),
              "# crossover: none below 8192 (euklid faster throughout; 7, kernel x)");
    search.first_size = 32768;
    search.limit = 1 << 18;
    const CrossoverFound below = find_crossover(search, model(narrow));
    EXPECT_EQ(below.kind, CrossoverFound::below_first);
    EXPECT_EQ(below.points.size(), 1u);
    EXPECT_EQ(crossover_search_line(below, "ntl_polygcd", "euklid", search.limit, "7, kernel x"),
              "# crossover: below 32768 (ntl_polygcd faster at 32768, the smallest size tried; "
              "7, kernel x)");
}

TEST(CrossoverSearch, FasterNeedsSpreadsApart) {
    const CrossoverPoint apart{100, 3, {1, 0.9, 1.1}, {2, 1.2, 3}};
    EXPECT_EQ(faster_at(apart), Faster::fast);
    const CrossoverPoint overlapping{100, 3, {1, 0.9, 1.3}, {2, 1.2, 3}};
    EXPECT_EQ(faster_at(overlapping), Faster::level);
    const CrossoverPoint reversed{100, 3, {2, 1.2, 3}, {1, 0.9, 1.1}};
    EXPECT_EQ(faster_at(reversed), Faster::slow);
}

// The program's search, kept short by its limit: its points as a table and
// the line, at a word modulus and a multi-word one.
TEST(SweepCrossover, PrintsItsPointsAndItsLine) {
    for (const char *p : {"2^31 - 1", "2^127 - 1"}) {
        const ProcessResult r =
            run_process(POLYGCD_SWEEP_BIN, {"--crossover", "--limit", "256", p, "1"}, "");
        ASSERT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(r.out.rfind("{{64,", 0), 0u) << r.out;
        EXPECT_TRUE(std::regex_search(
            r.out,
            std::regex("\n# crossover: (none below 256 \\(euklid faster throughout|"
                       "below 64 \\(ntl_polygcd|[0-9]+ \\(euklid faster at)[^\n]*; " +
                       std::string(p == std::string("2^31 - 1") ? "2\\^31 - 1" : "2\\^127 - 1") +
                       ", kernel [a-z0-9]+\\)\n$")))
            << r.out;
    }
    const ProcessResult csv =
        run_process(POLYGCD_SWEEP_BIN, {"--crossover", "--csv", "--limit", "128", "7"}, "");
    ASSERT_EQ(csv.exit_status, 0) << csv.err;
    EXPECT_EQ(csv.out.rfind("size,ntl_polygcd,euklid\n64,", 0), 0u) << csv.out;
    // The extended Euclid's two columns.
    const ProcessResult bezout = run_process(
        POLYGCD_SWEEP_BIN, {"--crossover", "--bezout", "--csv", "--limit", "128", "7"}, "");
    ASSERT_EQ(bezout.exit_status, 0) << bezout.err;
    EXPECT_EQ(bezout.out.rfind("size,ntl_polygcd_xgcd,xeuklid\n64,", 0), 0u) << bezout.out;
    EXPECT_NE(bezout.out.find("\n# crossover: "), std::string::npos) << bezout.out;
}

} // namespace
