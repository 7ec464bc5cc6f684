// Growth of polygcd's time and memory with hostile input sizes: one huge
// coefficient, very many coefficients, and a long run of white space between
// tokens. Each case runs the built program as a process and reports its
// processor time as the benchmark time and its peak resident memory as a
// counter; the fitted complexity should be O(N) in the input size.
#include "run_child.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <string>
#include <unistd.h>

namespace {

std::string digits(long n, unsigned seed) {
    std::string s(static_cast<std::size_t>(n), '0');
    for (char &c : s) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>('0' + (seed >> 16) % 10);
    }
    s[0] = '1';
    return s;
}

std::string one_big_coefficient(long n) { return "2147483647 [" + digits(n, 1) + " 1] [1 1]\n"; }

std::string many_coefficients(long n) {
    std::string s = "2147483647 [";
    const std::string pool = digits(n + 16, 2);
    for (long i = 0; i < n; ++i) {
        s += pool.substr(static_cast<std::size_t>(i), 1 + static_cast<std::size_t>(i % 9));
        s += ' ';
    }
    return s + "] [1 1]\n";
}

// One polynomial of n coefficients below p, and the zero polynomial: the
// run holds every word of the first a few times over.
std::string one_polynomial_and_zero(long n) {
    std::string s = "2147483647 [";
    const std::string pool = digits(n + 16, 3);
    for (long i = 0; i < n; ++i) {
        s += pool.substr(static_cast<std::size_t>(i), 9);
        s += ' ';
    }
    return s + "] []\n";
}

std::string white_space(long n) {
    std::string gap;
    for (long i = 0; i < n; ++i)
        gap += " \t\n\v\f\r"[i % 6];
    return "2147483647" + gap + "[" + gap + "1" + gap + "2" + gap + "]" + gap + "[1 1]\n";
}

// Runs polygcd on input and records its processor time and peak memory.
void run_polygcd(benchmark::State &state, std::string input) {
    char name[] = "/tmp/polygcd-resources-XXXXXX";
    const int fd = mkstemp(name);
    if (write(fd, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        state.SkipWithError("cannot write the input");
    close(fd);
    const long input_size = static_cast<long>(input.size());
    // A forked child's peak memory counts the pages it shares with this
    // process until its exec, so the input is released, and the freed memory
    // handed back to the system, first.
    std::string().swap(input);
    malloc_trim(0);

    long peak_kb = 0;
    for (auto _ : state) {
        const ChildRun run = run_child(POLYGCD_BIN, name);
        if (!run.ok)
            state.SkipWithError("polygcd failed");
        state.SetIterationTime(run.seconds);
        peak_kb = std::max(peak_kb, run.peak_kb);
    }
    std::remove(name);
    state.SetComplexityN(input_size);
    state.SetBytesProcessed(input_size * state.iterations());
    state.counters["input_MB"] = static_cast<double>(input_size) / 1e6;
    state.counters["peak_MB"] = static_cast<double>(peak_kb) / 1024;
}

void OneBigCoefficient(benchmark::State &state) {
    run_polygcd(state, one_big_coefficient(state.range(0)));
}

void ManyCoefficients(benchmark::State &state) {
    run_polygcd(state, many_coefficients(state.range(0)));
}

void OnePolynomialAndZero(benchmark::State &state) {
    run_polygcd(state, one_polynomial_and_zero(state.range(0)));
}

void WhiteSpaceBetweenTokens(benchmark::State &state) {
    run_polygcd(state, white_space(state.range(0)));
}

void sizes(benchmark::internal::Benchmark *b) {
    for (long n : {125000, 250000, 500000, 1000000, 2000000})
        b->Arg(n);
    b->UseManualTime()->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(OneBigCoefficient)->Apply(sizes);
BENCHMARK(ManyCoefficients)->Apply(sizes);
BENCHMARK(OnePolynomialAndZero)->Apply(sizes);
BENCHMARK(WhiteSpaceBetweenTokens)->Apply(sizes);

BENCHMARK_MAIN();
