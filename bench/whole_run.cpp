// polygcd as a process against another program doing the same run (the
// reference of the earlier design, or FLINT's), on one seeded pair: runs the
// two alternately and reports the median processor time (user + system) of
// each and their ratio. Both run on the
// same processor core (the first this process may use): cores of a shared
// machine can differ in speed, which would otherwise swamp the ratio.
//
// usage: bench_whole_run POLYGCD REFERENCE [RUNS] [COEFFICIENTS] [MODULUS]
#include "run_child.h"

#include <NTL/ZZ_pX.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sched.h>
#include <unistd.h>
#include <vector>

using namespace NTL;

namespace {

// The processor seconds of one run, or -1 when it did not exit with status 0.
double run(const char *program, const char *input) {
    const ChildRun r = run_child(program, input);
    return r.ok ? r.seconds : -1;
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
        f << p << '\n' << random_ZZ_pX(n) << '\n' << random_ZZ_pX(n) << '\n';
    }

    std::vector<double> ours, reference;
    for (int i = 0; i < runs; ++i) {
        ours.push_back(run(argv[1], input));
        reference.push_back(run(argv[2], input));
        if (ours.back() < 0 || reference.back() < 0) {
            std::cerr << "a run failed\n";
            std::remove(input);
            return 1;
        }
    }
    std::remove(input);

    const double a = median(ours), b = median(reference);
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
