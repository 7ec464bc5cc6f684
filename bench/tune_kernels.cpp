// The order of euklid's kernels, by measurement: euklid with every kernel
// this processor runs, on seeded random pairs of several lengths, modulo a
// prime of each width measured, the kernels alternating in each round;
// each kernel's median processor time of the rounds, ÷ the fastest's at
// that length. A width's order is by the kernels' geometric mean of those
// ratios, over all lengths, or, for the word kernels, over the lengths
// below some n and those from it where that split gains at least 1 % a
// length (the fastest's loss summed over the lengths); the multi-word
// residues are laid out for their kernel before any input is seen. A band
// of widths takes one order where it is as fast at each (1 % a length), and
// not clearly slower (10 %) on a processor that lacks some of the kernels.
// Prints
// the ratios, then the orders as lib/kernels/multiword/kernel_order.h and
// lib/kernels/word/kernel_order.h take them.
//
// usage: bench_tune_kernels [ROUNDS]
#include "compare.h"
#include "euklid/euklid.h"
#include "euklid/multiword_euklid.h"
#include "kernels/multiword/kernel.h"
#include "kernels/word/kernel.h"
#include "run_child.h"
#include "word_pairs.h"

#include <NTL/ZZ_pX.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace polygcd;

namespace {

// The widths where an order may change: each word kernel's paths and
// exactness end at 32, 50 and 63 bits, so both sides of those are
// measured; the multi-word kernels' rows change with the limb count.
const std::vector<long> word_widths = {20, 31, 32, 33, 40, 45, 50, 51, 55, 60, 62, 63};
const std::vector<std::size_t> word_lengths = {500,  1000, 2000,  3000, 4000,
                                               5000, 8000, 14000, 20000};
const std::vector<long> multiword_widths = {64, 127, 192, 255, 384, 521, 768, 1024, 1087};
const std::vector<std::size_t> multiword_lengths = {100, 400, 1600};
constexpr double least_gain = 0.01;   // of a split by length, a length
constexpr double fallback_gain = 0.1; // of a split by width for a processor without the fastest

// The largest prime below 2^bits.
NTL::ZZ prime_below(long bits) {
    NTL::ZZ p = NTL::power2_ZZ(bits) - 1;
    while (!NTL::ProbPrime(p))
        p -= 2;
    return p;
}

// One line of the order: below_length 0 for any length.
struct Line {
    std::size_t below_length;
    std::vector<std::string> order;
};
struct Band {
    long to_bits;
    std::vector<Line> lines;
};

// The kernels from the fastest over lengths [from, to), by the means of
// their log ratios there; a kernel goes after those given before it (in the
// kernel table's order) unless it is faster by least_gain, so that kernels
// level with each other keep that order from run to run. The fastest's sum
// of log ratios in cost.
std::vector<std::size_t> order_over(const std::vector<std::vector<double>> &log_ratios,
                                    std::size_t from, std::size_t to, double &cost) {
    std::vector<double> means(log_ratios.size(), 0.0);
    for (std::size_t k = 0; k < means.size(); ++k) {
        for (std::size_t i = from; i < to; ++i)
            means[k] += log_ratios[k][i];
        means[k] /= static_cast<double>(to - from);
    }
    std::vector<std::size_t> order;
    for (std::size_t k = 0; k < means.size(); ++k) {
        auto at = order.begin();
        while (at != order.end() && means[k] > means[*at] - std::log1p(least_gain))
            ++at;
        order.insert(at, k);
    }
    cost = means[order[0]] * static_cast<double>(to - from);
    return order;
}

// What the tuning measures of one kind of kernel: the names of those that
// serve a width, and the seconds of one euklid with the i-th of them on a
// pair of n coefficients (the pair of that width and n, made by prepare).
struct Kind {
    std::function<std::vector<std::string>(long bits)> kernels;
    std::function<void(long bits, std::size_t n)> prepare;
    std::function<double(std::size_t i)> euklid_seconds;
};

std::vector<Band> order_by_width(const Kind &kind, const std::vector<long> &widths,
                                 const std::vector<std::size_t> &lengths, bool by_length,
                                 int rounds) {
    std::vector<Band> bands;
    for (long bits : widths) {
        const std::vector<std::string> names = kind.kernels(bits);
        std::vector<std::vector<double>> log_ratios(names.size());
        for (std::size_t n : lengths) {
            kind.prepare(bits, n);
            std::vector<std::vector<double>> times(names.size());
            for (int r = 0; r < rounds; ++r)
                for (std::size_t i = 0; i < names.size(); ++i)
                    times[i].push_back(kind.euklid_seconds(i));
            std::vector<double> medians;
            medians.reserve(times.size());
            for (const std::vector<double> &t : times)
                medians.push_back(median(t));
            const double fastest = *std::min_element(medians.begin(), medians.end());
            std::printf("%4ld bits, n = %5zu:", bits, n);
            for (std::size_t i = 0; i < names.size(); ++i) {
                std::printf("  %s %.4f s (%.3f)", names[i].c_str(), medians[i],
                            medians[i] / fastest);
                log_ratios[i].push_back(std::log(medians[i] / fastest));
            }
            std::printf("\n");
        }
        const std::size_t all = lengths.size();
        const auto names_of = [&](const std::vector<std::size_t> &order) {
            std::vector<std::string> n;
            n.reserve(order.size());
            for (std::size_t k : order)
                n.push_back(names[k]);
            return n;
        };
        double whole = 0;
        std::vector<Line> lines = {{0, names_of(order_over(log_ratios, 0, all, whole))}};
        double best = whole - static_cast<double>(all) * std::log1p(least_gain);
        for (std::size_t split = 1; by_length && split < all; ++split) {
            double below = 0, above = 0;
            const auto short_order = order_over(log_ratios, 0, split, below);
            const auto long_order = order_over(log_ratios, split, all, above);
            if (below + above < best && short_order[0] != long_order[0]) {
                best = below + above;
                lines = {{lengths[split], names_of(short_order)}, {0, names_of(long_order)}};
            }
        }
        // The band below takes this width too where its lines lose no more
        // than least_gain a length here against this width's own; and, for
        // every smaller set of these kernels a processor may run (the
        // portable one, last, always among them), no more than
        // fallback_gain: a processor without the fastest takes the next of
        // the band's order, and as it is another processor, only a clear
        // difference measured here tells its order.
        const auto cost = [&](const std::vector<Line> &ls, unsigned runs) {
            double sum = 0;
            for (std::size_t i = 0; i < all; ++i) {
                const Line *line = &ls.back();
                for (const Line &l : ls)
                    if (l.below_length != 0 && lengths[i] < l.below_length) {
                        line = &l;
                        break;
                    }
                for (const std::string &name : line->order) {
                    const auto k = static_cast<std::size_t>(
                        std::find(names.begin(), names.end(), name) - names.begin());
                    if (k < names.size() && (runs >> k & 1) != 0) {
                        sum += log_ratios[k][i];
                        break;
                    }
                }
            }
            return sum;
        };
        bool joins = !bands.empty();
        const unsigned portable = 1u << (names.size() - 1), every = 2 * portable - 1;
        for (unsigned runs = portable; joins && runs <= every; ++runs)
            joins = cost(bands.back().lines, runs) <=
                    cost(lines, runs) + static_cast<double>(all) *
                                            std::log1p(runs == every ? least_gain : fallback_gain);
        if (joins)
            bands.back().to_bits = bits;
        else
            bands.push_back({bits, lines});
    }
    return bands;
}

void print(const std::vector<Band> &bands, bool by_length) {
    for (const Band &band : bands)
        for (const Line &line : band.lines) {
            std::printf("    {%ld, ", band.to_bits);
            if (by_length)
                std::printf("%s, ", line.below_length == 0
                                        ? "any_length"
                                        : std::to_string(line.below_length).c_str());
            std::printf("{");
            for (std::size_t i = 0; i < line.order.size(); ++i)
                std::printf("%s\"%s\"", i == 0 ? "" : ", ", line.order[i].c_str());
            std::printf("}},\n");
        }
}

} // namespace

int main(int argc, char **argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    std::printf("euklid's processor time per kernel, median of %d alternating rounds, "
                "÷ the fastest at that length\n",
                rounds);

    std::uint64_t word_p = 0;
    std::vector<const Kernel *> word_kernels;
    WordPoly word_a, word_b;
    const Kind words = {[&](long bits) {
                            word_kernels.clear();
                            std::vector<std::string> names;
                            // In the kernel table's order, the portable one last.
                            const std::vector<const Kernel *> runnable = runnable_kernels();
                            for (auto k = runnable.rbegin(); k != runnable.rend(); ++k)
                                if ((*k)->max_modulus_bits >= bits) {
                                    word_kernels.push_back(*k);
                                    names.emplace_back((*k)->name);
                                }
                            return names;
                        },
                        [&](long bits, std::size_t n) {
                            word_p = NTL::conv<unsigned long>(prime_below(bits));
                            std::tie(word_a, word_b) = random_word_pair(
                                n + 1, n, n + static_cast<std::size_t>(bits), word_p);
                        },
                        [&](std::size_t i) {
                            WordPoly x;
                            const double start = thread_seconds();
                            try_euklid(x, word_a, word_b, word_modulus(word_p, *word_kernels[i]));
                            return thread_seconds() - start;
                        }};
    const std::vector<Band> word_bands =
        order_by_width(words, word_widths, word_lengths, true, rounds);

    // In the kernel table's order, the portable one last.
    std::vector<const MultiwordKernel *> multiword_kernels = runnable_multiword_kernels();
    std::reverse(multiword_kernels.begin(), multiword_kernels.end());
    NTL::ZZ_pX multiword_a, multiword_b;
    const Kind multiword = {[&](long) {
                                std::vector<std::string> names;
                                names.reserve(multiword_kernels.size());
                                for (const MultiwordKernel *k : multiword_kernels)
                                    names.emplace_back(k->name);
                                return names;
                            },
                            [&](long bits, std::size_t n) {
                                // Residues of one modulus keep their size: none may outlive it.
                                multiword_a.kill();
                                multiword_b.kill();
                                NTL::ZZ_p::init(prime_below(bits));
                                NTL::SetSeed(NTL::conv<NTL::ZZ>(static_cast<long>(n) + bits));
                                multiword_a = NTL::random_ZZ_pX(static_cast<long>(n) + 1);
                                multiword_b = NTL::random_ZZ_pX(static_cast<long>(n));
                            },
                            [&](std::size_t i) {
                                NTL::ZZ_pX x;
                                const double start = thread_seconds();
                                try_euklid(x, multiword_a, multiword_b, *multiword_kernels[i]);
                                return thread_seconds() - start;
                            }};
    const std::vector<Band> multiword_bands =
        order_by_width(multiword, multiword_widths, multiword_lengths, false, rounds);

    std::printf("\nthe multi-word kernels, for lib/kernels/multiword/kernel_order.h:\n");
    print(multiword_bands, false);
    std::printf("\nthe word kernels, for lib/kernels/word/kernel_order.h:\n");
    print(word_bands, true);
    return 0;
}
