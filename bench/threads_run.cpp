// polygcd with all its threads against polygcd --threads 1, as processes, on
// one seeded pair: alternating runs, the medians of their wall and processor
// times and the ratios. Unlike the other whole runs, nothing is pinned: the
// point is to use the cores there are.
//
// usage: bench_threads_run POLYGCD [RUNS] [COEFFICIENTS] [MODULUS]
#include "run_child.h"

#include <NTL/ZZ_pX.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <vector>

using namespace NTL;

int main(int argc, char **argv) {
    if (argc < 2) {
        std::cerr << "usage: bench_threads_run POLYGCD [RUNS] [COEFFICIENTS] [MODULUS]\n";
        return 2;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const long n = argc > 3 ? std::atol(argv[3]) : 20000;
    const ZZ p = conv<ZZ>(argc > 4 ? argv[4] : "2147483647");

    char input[] = "/tmp/polygcd-threads-run-XXXXXX";
    close(mkstemp(input));
    {
        ZZ_p::init(p);
        SetSeed(to_ZZ(n));
        std::ofstream f(input);
        f << p << '\n' << random_ZZ_pX(n) << '\n' << random_ZZ_pX(n) << '\n';
    }
    std::vector<double> wall_all, wall_one, cpu_all, cpu_one;
    for (int i = 0; i < runs; ++i) {
        const ChildRun all = run_child(argv[1], input);
        const ChildRun one = run_child(argv[1], input, {"--threads", "1"});
        if (!all.ok || !one.ok) {
            std::cerr << "a run failed\n";
            std::remove(input);
            return 1;
        }
        wall_all.push_back(all.wall);
        wall_one.push_back(one.wall);
        cpu_all.push_back(all.seconds);
        cpu_one.push_back(one.seconds);
    }
    std::remove(input);
    const double wa = median(wall_all), wo = median(wall_one);
    const double ca = median(cpu_all), co = median(cpu_one);
    std::printf("threads, %ld coefficients modulo a prime of %ld bits, median of %d alternating "
                "runs\n",
                n, NumBits(p), runs);
    std::printf("%-22s wall %.4f s, processor %.4f s\n%-22s wall %.4f s, processor %.4f s\n",
                "all threads", wa, ca, "--threads 1", wo, co);
    std::printf("ratio                  wall %.3f, processor %.3f\n", wa / wo, ca / co);
    return 0;
}
