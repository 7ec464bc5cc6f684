#!/usr/bin/env bash
# Reproduces every figure of bench/README.md: builds in Release, runs the
# benchmarks, and redraws the plot of euklid and GCD time against size.
# Results land in build/bench-results/ (the plot in bench/).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh --test
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPOLYGCD_BENCHMARKS=ON >/dev/null
cmake --build build -j"$(nproc)" >/dev/null

# Cores of a shared machine can differ in speed (on the machine of the
# published run, one was twice as slow as the other), so everything runs on one.
pin=(taskset -c "$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')")

out=build/bench-results
mkdir -p "$out"
"${pin[@]}" build/bench/polygcd_bench --benchmark_filter=Vs | tee "$out/comparisons.txt"
# The growth runs share their counters, as the CSV output needs.
"${pin[@]}" build/bench/polygcd_bench --benchmark_filter=Growth --benchmark_out="$out/growth.csv" \
    --benchmark_out_format=csv | tee "$out/growth.txt"
"${pin[@]}" build/bench/bench_resources | tee "$out/bench_resources.txt"
build/bench/bench_whole_run build/polygcd build/bench/polygcd_reference 9 | tee "$out/whole_run.txt"

# Seconds per call of EuklidGrowth and GCDGrowth, by size, for gnuplot.
awk -F, '
    $1 ~ /^"(EuklidGrowth|GCDGrowth)\/[0-9]+"$/ {
        split($1, part, "[/\"]"); scale = ($5 ~ /ms/) ? 1e-3 : ($5 ~ /us/) ? 1e-6 : 1
        print part[2], part[3], $3 * scale
    }' "$out/growth.csv" > "$out/growth.dat"

gnuplot -c bench/growth.gp "$out/growth.dat" bench/euklid-gcd.png
echo "plot: bench/euklid-gcd.png"
