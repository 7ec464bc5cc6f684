// Growth of polygcd's time and memory with hostile input sizes: one huge
// coefficient, very many coefficients, and a long run of white space between
// tokens. Each case runs the built program as a process and reports its
// processor time as the benchmark time and its peak resident memory as a
// counter; the fitted complexity should be O(N) in the input size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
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
        const pid_t pid = fork();
        if (pid == 0) {
            const int in = open(name, O_RDONLY), out = open("/dev/null", O_WRONLY);
            dup2(in, 0);
            dup2(out, 1);
            execl(POLYGCD_BIN, POLYGCD_BIN, static_cast<char *>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("polygcd failed");
        state.SetIterationTime(
            static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6);
        peak_kb = std::max(peak_kb, usage.ru_maxrss);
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
BENCHMARK(WhiteSpaceBetweenTokens)->Apply(sizes);

BENCHMARK_MAIN();
