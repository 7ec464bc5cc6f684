// polygcd as a process against another program doing the same run (the
// reference of the earlier design, or FLINT's), on one seeded pair: runs the
// two alternately and reports the median processor time (user + system) of
// each and their ratio. Both run on the
// same processor core (the first this process may use): cores of a shared
// machine can differ in speed, which would otherwise swamp the ratio.
//
// usage: bench_whole_run POLYGCD REFERENCE [RUNS] [COEFFICIENTS] [MODULUS]
//                        [POLYGCD_ARGS [REFERENCE_ARGS [PROBLEMS]]]
// where the two ARGS are each one argument, its words separated by blanks:
// bench_whole_run polygcd flint_run 7 5000 2147483647 '--bezout' '--xgcd'.
// With PROBLEMS, the input is that many problems, one a line, each of two
// random polynomials of fewer than COEFFICIENTS coefficients (for --batch):
// bench_whole_run polygcd flint_run 7 16 2147483647 --batch --batch 100000.
#include "run_child.h"

#include <NTL/ZZ_pX.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sched.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace NTL;

namespace {

// The processor seconds of one run, or -1 when it did not exit with status 0.
double run(const char *program, const char *input, const std::vector<std::string> &args) {
    const ChildRun r = run_child(program, input, args);
    return r.ok ? r.seconds : -1;
}

std::vector<std::string> words(const char *text) {
    std::vector<std::string> all;
    std::istringstream s(text);
    for (std::string w; s >> w;)
        all.push_back(w);
    return all;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::cerr << "usage: bench_whole_run POLYGCD REFERENCE [RUNS] [COEFFICIENTS] [MODULUS]\n";
        return 2;
    }
    const int runs = argc > 3 ? std::atoi(argv[3]) : 7;
    const long n = argc > 4 ? std::atol(argv[4]) : 4000;
    const ZZ p = conv<ZZ>(argc > 5 ? argv[5] : "2147483647");
    const std::vector<std::string> ours_args = words(argc > 6 ? argv[6] : ""),
                                   reference_args = words(argc > 7 ? argv[7] : "");
    const long problems = argc > 8 ? std::atol(argv[8]) : 0;

    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    sched_getaffinity(0, sizeof cpus, &cpus);
    int core = 0;
    while (!CPU_ISSET(core, &cpus))
        ++core;
    CPU_ZERO(&cpus);
    CPU_SET(core, &cpus);
    sched_setaffinity(0, sizeof cpus, &cpus); // inherited by both programs

    char input[] = "/tmp/polygcd-whole-run-XXXXXX";
    close(mkstemp(input));
    {
        ZZ_p::init(p);
        SetSeed(to_ZZ(4000));
        std::ofstream f(input);
        if (problems == 0)
            f << p << '\n' << random_ZZ_pX(n) << '\n' << random_ZZ_pX(n) << '\n';
        for (long i = 0; i < problems; ++i) {
            const long a = 1 + RandomBnd(n - 1), b = 1 + RandomBnd(n - 1);
            f << p << ' ' << random_ZZ_pX(a) << ' ' << random_ZZ_pX(b) << '\n';
        }
    }

    std::vector<double> ours, reference;
    for (int i = 0; i < runs; ++i) {
        ours.push_back(run(argv[1], input, ours_args));
        reference.push_back(run(argv[2], input, reference_args));
        if (ours.back() < 0 || reference.back() < 0) {
            std::cerr << "a run failed\n";
            std::remove(input);
            return 1;
        }
    }
    std::remove(input);

    const double a = median(ours), b = median(reference);
    if (problems > 0)
        std::printf("whole run, %ld problems of fewer than %ld coefficients modulo a prime of "
                    "%ld bits, median of %d alternating runs on core %d (processor seconds)\n",
                    problems, n, NumBits(p), runs, core);
    else
        std::printf("whole run, %ld coefficients modulo a prime of %ld bits, median of %d "
                    "alternating runs on core %d (processor seconds)\n",
                    n, NumBits(p), runs, core);
    const auto name = [](const char *path) {
        const char *slash = std::strrchr(path, '/');
        return slash ? slash + 1 : path;
    };
    std::printf("%-18s %.4f\n%-18s %.4f\nratio              %.3f\n", name(argv[1]), a,
                name(argv[2]), b, a / b);
    return 0;
}
