/*
 * Finds by measurement the size from which the fast side wins. find_crossover has measure_point
 * settle one size at a time, doubling until the fast side takes one, then halves the bracket and
 * interpolates within it. Each measurement, repeats with more runs included, goes into
 * found.points, which points_by_size reduces to one per size. The bracket is read from the points
 * measure returns, so measure must fill in the size it was given.
 */
#include "sweep/crossover.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace polygcd {

// The comparisons are strict, so spreads that merely touch are level: fast runs of 1 to 2 s
// against slow runs of 2 to 3 s settle nothing.
Faster faster_at(const CrossoverPoint &point) {
    if (point.fast.slowest < point.slow.fastest)
        return Faster::fast;
    if (point.slow.slowest < point.fast.fastest)
        return Faster::slow;
    return Faster::level;
}

namespace {

// A point measured until its order is clear or its budget spent; then the
// means decide (a tie to the slow side, which must be beaten).
struct Decided {
    CrossoverPoint point;
    bool fast;
};

Decided measure_point(long size, const CrossoverSearch &search, const MeasurePoint &measure,
                      const std::function<void(const CrossoverPoint &)> &told,
                      std::vector<CrossoverPoint> &points) {
    long runs = std::max(1L, search.min_runs);
    double spent = 0; // the point's measurements so far, both sides
    for (;;) {
        const CrossoverPoint point = measure(size, runs);
        points.push_back(point);
        if (told)
            told(point);
        const Faster order = faster_at(point);
        spent += static_cast<double>(runs) * (point.fast.mean + point.slow.mean);
        if (order != Faster::level)
            return {point, order == Faster::fast};
        // The cap on runs ends the loop even where the means are too small to use up the budget:
        // from 3 runs, the last round has 1572864.
        if (spent >= search.point_budget || runs > (1L << 20))
            return {point, point.fast.mean < point.slow.mean};
        runs *= 2;
    }
}

} // namespace

CrossoverFound find_crossover(const CrossoverSearch &search, const MeasurePoint &measure,
                              const std::function<void(const CrossoverPoint &)> &told) {
    CrossoverFound found;
    long size = std::max(1L, search.first_size);
    Decided below{};
    bool have_below = false;
    // Doubling until the fast side wins.
    Decided above{};
    for (;;) {
        const Decided d = measure_point(size, search, measure, told, found.points);
        if (d.fast) {
            above = d;
            break;
        }
        below = d;
        have_below = true;
        // Comparing with half the limit keeps the doubled size within it and from overflowing.
        // From 64 with a limit of 1000, the last size tried is 512.
        if (size > search.limit / 2) {
            found.kind = CrossoverFound::none_below;
            return found;
        }
        size *= 2;
    }
    if (!have_below) {
        found.kind = CrossoverFound::below_first;
        found.fast_at = above.point.size;
        return found;
    }
    // Bisecting the bracket.
    const long precision = std::max(1L, search.precision);
    // The inner floor of 1 ends the loop at neighbouring sizes. With precision 16, a bracket of
    // 512 to 1024 whose middles 768, 896 and 960 go to the slow side stops at 960 to 1024.
    while (above.point.size - below.point.size > std::max(1L, above.point.size / precision)) {
        const long middle = below.point.size + (above.point.size - below.point.size) / 2;
        const Decided d = measure_point(middle, search, measure, told, found.points);
        (d.fast ? above : below) = d;
    }
    found.kind = CrossoverFound::at;
    found.slow_at = below.point.size;
    found.fast_at = above.point.size;
    // Where the lines through the two points cross on a log-log plot: the
    // slow side's lead over the fast one, as a log ratio, from <= 0 to > 0.
    const auto lead = [](const CrossoverPoint &p) {
        return p.fast.mean > 0 && p.slow.mean > 0 ? std::log(p.fast.mean / p.slow.mean) : 0.0;
    };
    // Negated, r0 and r1 are log(slow / fast), positive where the fast side leads. Twice as slow
    // at 512 and twice as fast at 1024 gives t = 0.5 and a size of about 724.
    const double r0 = -lead(below.point), r1 = -lead(above.point);
    const double l0 = std::log(static_cast<double>(below.point.size)),
                 l1 = std::log(static_cast<double>(above.point.size));
    const double t = r1 > r0 && r0 <= 0 && r1 >= 0 ? -r0 / (r1 - r0) : 0.5;
    found.size = std::exp(l0 + (l1 - l0) * t);
    return found;
}

std::vector<CrossoverPoint> points_by_size(const CrossoverFound &found) {
    // The map sorts by size, and a later point replaces an earlier one, so the round with the most
    // runs stays.
    std::map<long, CrossoverPoint> last;
    for (const CrossoverPoint &p : found.points)
        last[p.size] = p;
    std::vector<CrossoverPoint> points;
    points.reserve(last.size());
    for (const auto &[size, p] : last)
        points.push_back(p);
    return points;
}

std::string crossover_search_line(const CrossoverFound &found, const std::string &fast,
                                  const std::string &slow, long limit, const std::string &where) {
    switch (found.kind) {
    case CrossoverFound::at:
        return "# crossover: " + std::to_string(std::lround(found.size)) + " (" + slow +
               " faster at " + std::to_string(found.slow_at) + ", " + fast + " faster at " +
               std::to_string(found.fast_at) + "; " + where + ")";
    case CrossoverFound::below_first:
        return "# crossover: below " + std::to_string(found.fast_at) + " (" + fast + " faster at " +
               std::to_string(found.fast_at) + ", the smallest size tried; " + where + ")";
    case CrossoverFound::none_below:
        break;
    }
    return "# crossover: none below " + std::to_string(limit) + " (" + slow +
           " faster throughout; " + where + ")";
}

} // namespace polygcd
