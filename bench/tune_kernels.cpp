// The order of the word kernels, by measurement: euklid with every kernel
// this processor runs, on seeded random pairs of several lengths, modulo a
// prime of each width measured, the kernels alternating in each round;
// each kernel's median processor time of the rounds, ÷ the fastest's at
// that length. A width's order is by the kernels' geometric mean of those
// ratios, over all lengths, or over the lengths below some n and those from
// it where that split gains at least 1 % a length (the fastest's loss
// summed over the lengths). Prints the ratios, then the order by width and
// length, as lib/kernels/word/kernel_order.h takes it.
//
// usage: bench_tune_kernels [ROUNDS]
#include "euklid/euklid.h"
#include "kernels/word/kernel.h"
#include "run_child.h"
#include "word_pairs.h"

#include <NTL/ZZ.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace polygcd;

namespace {

// The widths where an order may change: each kernel's paths and exactness
// end at 32, 50 and 63 bits, so both sides of those are measured.
constexpr int widths[] = {20, 31, 32, 33, 40, 45, 50, 51, 55, 60, 62, 63};
constexpr std::size_t lengths[] = {500, 1000, 2000, 3000, 4000, 5000, 8000, 14000, 20000};
constexpr double least_gain = 0.01; // of a split by length, a length

double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The largest prime below 2^bits.
std::uint64_t prime_below(int bits) {
    std::uint64_t p = (std::uint64_t{1} << bits) - 1;
    while (!NTL::ProbPrime(NTL::conv<NTL::ZZ>(p)))
        p -= 2;
    return p;
}

double euklid_seconds(const WordPoly &a, const WordPoly &b, std::uint64_t p, const Kernel &k) {
    WordPoly x;
    const double start = thread_seconds();
    try_euklid(x, a, b, word_modulus(p, k));
    return thread_seconds() - start;
}

// One line of the order: below_length 0 for any length.
struct Line {
    std::size_t below_length;
    std::vector<std::string> order;
    bool operator==(const Line &o) const {
        return below_length == o.below_length && order == o.order;
    }
};
struct Band {
    int to_bits;
    std::vector<Line> lines;
};

// The kernels from the fastest over lengths [from, to), by the sums of
// their log ratios there; with the fastest's sum in cost.
std::vector<std::size_t> order_over(const std::vector<std::vector<double>> &log_ratios,
                                    std::size_t from, std::size_t to, double &cost) {
    std::vector<double> sums(log_ratios.size(), 0.0);
    for (std::size_t k = 0; k < sums.size(); ++k)
        for (std::size_t i = from; i < to; ++i)
            sums[k] += log_ratios[k][i];
    std::vector<std::size_t> order(sums.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t x, std::size_t y) { return sums[x] < sums[y]; });
    cost = sums[order[0]];
    return order;
}

} // namespace

int main(int argc, char **argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    std::vector<Band> bands;
    std::printf("euklid's processor time per kernel, median of %d alternating rounds, "
                "÷ the fastest at that length\n",
                rounds);
    for (int bits : widths) {
        const std::uint64_t p = prime_below(bits);
        std::vector<const Kernel *> kernels;
        for (const Kernel *k : runnable_kernels())
            if (k->max_modulus_bits >= bits)
                kernels.push_back(k);
        std::vector<std::vector<double>> log_ratios(kernels.size());
        for (std::size_t n : lengths) {
            const auto [a, b] = random_word_pair(n + 1, n, n + static_cast<std::size_t>(bits), p);
            std::vector<std::vector<double>> times(kernels.size());
            for (int r = 0; r < rounds; ++r)
                for (std::size_t i = 0; i < kernels.size(); ++i)
                    times[i].push_back(euklid_seconds(a, b, p, *kernels[i]));
            std::vector<double> medians;
            medians.reserve(times.size());
            for (const std::vector<double> &t : times)
                medians.push_back(median(t));
            const double fastest = *std::min_element(medians.begin(), medians.end());
            std::printf("%2d bits, n = %5zu:", bits, n);
            for (std::size_t i = 0; i < kernels.size(); ++i) {
                std::printf("  %s %.4f s (%.3f)", kernels[i]->name, medians[i],
                            medians[i] / fastest);
                log_ratios[i].push_back(std::log(medians[i] / fastest));
            }
            std::printf("\n");
        }
        const std::size_t all = std::size(lengths);
        const auto names = [&](const std::vector<std::size_t> &order) {
            std::vector<std::string> n;
            n.reserve(order.size());
            for (std::size_t k : order)
                n.emplace_back(kernels[k]->name);
            return n;
        };
        double whole = 0;
        std::vector<Line> lines = {{0, names(order_over(log_ratios, 0, all, whole))}};
        double best = whole - static_cast<double>(all) * std::log1p(least_gain);
        for (std::size_t split = 1; split < all; ++split) {
            double below = 0, above = 0;
            const auto short_order = order_over(log_ratios, 0, split, below);
            const auto long_order = order_over(log_ratios, split, all, above);
            if (below + above < best && short_order[0] != long_order[0]) {
                best = below + above;
                lines = {{lengths[split], names(short_order)}, {0, names(long_order)}};
            }
        }
        if (!bands.empty() && bands.back().lines == lines)
            bands.back().to_bits = bits;
        else
            bands.push_back({bits, lines});
    }
    std::printf("\nthe order, for lib/kernels/word/kernel_order.h:\n");
    for (const Band &band : bands)
        for (const Line &line : band.lines) {
            std::printf("    {%d, %s, {", band.to_bits,
                        line.below_length == 0 ? "any_length"
                                               : std::to_string(line.below_length).c_str());
            for (std::size_t i = 0; i < line.order.size(); ++i)
                std::printf("%s\"%s\"", i == 0 ? "" : ", ", line.order[i].c_str());
            std::printf("}},\n");
        }
    return 0;
}
