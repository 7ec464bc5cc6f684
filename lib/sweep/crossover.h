// The size from which one computation is faster than another, found by
// measuring: doubling sizes until their order flips, then bisecting between
// the last two sizes (polygcd-sweep --crossover).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace polygcd {

// One side of a measured point: seconds per run, the mean of its runs, the
// fastest and the slowest.
struct RunSpread {
    double mean = 0, fastest = 0, slowest = 0;
};

// A point: the size, the runs of each side, and their spreads.
struct CrossoverPoint {
    long size = 0, runs = 0;
    RunSpread fast, slow; // fast: the side expected to win at large sizes
};

// Which side is faster at a point: fast or slow where the one's slowest run
// is faster than the other's fastest, level while their spreads overlap.
enum class Faster { fast, slow, level };
Faster faster_at(const CrossoverPoint &point);

// Measures both sides at size, runs times each.
using MeasurePoint = std::function<CrossoverPoint(long size, long runs)>;

struct CrossoverSearch {
    long first_size = 64;
    long limit = 1L << 18; // the largest size tried
    long min_runs = 3;     // OPAK: the runs a point starts with
    // A point's runs double while the spreads overlap, until its
    // measurements have taken this many seconds in all; then the means
    // decide.
    double point_budget = 10;
    // Bisection stops once the bracket is within this part of its top.
    long precision = 16;
};

struct CrossoverFound {
    std::vector<CrossoverPoint> points; // in the order measured
    enum Kind { at, none_below, below_first } kind = none_below;
    double size = 0;               // with at: interpolated
    long slow_at = 0, fast_at = 0; // the bracket's sizes (with at)
};

// The search; told(point) after each measurement, for a status line.
CrossoverFound find_crossover(const CrossoverSearch &search, const MeasurePoint &measure,
                              const std::function<void(const CrossoverPoint &)> &told = {});

// The points by size, one of each size (the last measured), for a table.
std::vector<CrossoverPoint> points_by_size(const CrossoverFound &found);

// "# crossover: 47767 (euklid faster at 40960, ntl_polygcd faster at 49152;
// 2^31 - 1, kernel avx512)", or "# crossover: none below N (euklid faster
// throughout; ...)", or "# crossover: below N (ntl_polygcd faster at N; ...)".
std::string crossover_search_line(const CrossoverFound &found, const std::string &fast,
                                  const std::string &slow, long limit, const std::string &where);

} // namespace polygcd
