#!/usr/bin/env bash
# Reproduces every figure of bench/README.md: builds in Release, runs the
# benchmarks, and redraws the plots. Results land in build/bench-results/
# (the plots in bench/), with a record of the machine and library versions.
#   bench/run.sh            everything
#   bench/run.sh --wide     only the figures for moduli wider than a word (section 7)
#   bench/run.sh --threads  only the figures of polygcd on several threads (sections 8 and 25)
#   bench/run.sh --division only the ceiling (section 2) and the cost of a division (section 9)
#   bench/run.sh --bezout   only the extended Euclid (sections 23 and 24)
#   bench/run.sh --batch    only polygcd --batch on many small problems (section 24)
#   bench/run.sh --tune     only the order of the kernels by width (and length, for
#                           words; section 28): its last lines are what
#                           lib/kernels/{multiword,word}/kernel_order.h hold
# (sections of bench/HISTORY.md)
set -euo pipefail
cd "$(dirname "$0")/.."
part="${1:-all}"

bash tools/install-deps.sh --test --bench # --bench: FLINT, a peer to measure against
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPOLYGCD_BENCHMARKS=ON >/dev/null
cmake --build build -j"$(nproc)" >/dev/null

# Cores of a shared machine can differ in speed (on the machine of the
# published run, one was twice as slow as the other), so everything runs on one.
core="$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')"
pin=(taskset -c "$core")

out=build/bench-results
mkdir -p "$out"
{
    echo "date: $(date -u +%Y-%m-%dT%H:%M:%SZ)"
    echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //') (family $(grep -m1 'cpu family' /proc/cpuinfo | sed 's/.*: //'), model $(grep -m1 '^model\s' /proc/cpuinfo | sed 's/.*: //')), pinned to core $core"
    echo "vector features: $(grep -m1 '^flags' /proc/cpuinfo | tr ' ' '\n' | grep -E '^(avx2|avx512f|avx512dq|avx512ifma)$' | tr '\n' ' ')"
    echo "compiler: $(c++ --version | head -1)"
    for p in libntl-dev libgmp-dev libflint-dev libbenchmark-dev; do
        echo "$p: $(dpkg-query -W -f='${Version}' "$p" 2>/dev/null || echo absent)"
    done
    echo "euklid kernel by default: $(build/polygcd --version | sed -n 's/.*kernel //p')"
} | tee "$out/machine.txt"

# The order euklid prefers the kernels in, measured (it is what
# lib/kernels/*/kernel_order.h hold for the processor that made it).
if [[ "$part" == all || "$part" == --tune ]]; then
    "${pin[@]}" build/bench/bench_tune_kernels 7 | tee "$out/tune_kernels.txt"
fi
[[ "$part" == --tune ]] && exit 0

# polygcd on all the cores there are against --threads 1, whole runs (not
# pinned: the point is the cores), and the team's rows by length.
if [[ "$part" == all || "$part" == --threads ]]; then
    build/bench/polygcd_bench --benchmark_filter='^TeamRow/' | tee "$out/TeamRow.txt"
    build/bench/polygcd_bench --benchmark_filter='^EuklidThreads/' | tee "$out/EuklidThreads.txt"
    build/bench/polygcd_bench --benchmark_filter='^EuklidThreadsByBlock/' |
        tee "$out/EuklidThreadsByBlock.txt"
    for n in 1000 5000 20000 100000; do
        build/bench/bench_threads_run build/polygcd 5 "$n" | tee "$out/threads_run_$n.txt"
    done
    # The wavefront's targets: 2 and 4 cores at n = 100000, the portable
    # kernel on 4 at n = 40000.
    for cores in 0-1 0-3; do
        taskset -c "$cores" build/bench/bench_threads_run build/polygcd 7 100000 |
            tee "$out/threads_run_100000_cores_$cores.txt"
    done
    POLYGCD_KERNEL=scalar taskset -c 0-3 build/bench/bench_threads_run build/polygcd 7 40000 |
        tee "$out/threads_run_40000_scalar_cores_0-3.txt"
    build/bench/bench_threads_run build/polygcd 5 20000 9223372036854775783 |
        tee "$out/threads_run_20000_63_bits.txt"
    "${pin[@]}" build/bench/bench_resources --benchmark_filter=OnePolynomialAndZero |
        tee "$out/threads_memory.txt"
fi
[[ "$part" == --threads ]] && exit 0

# euklid against its ceiling per kernel, and what each division costs
# besides its rows.
if [[ "$part" == all || "$part" == --division ]]; then
    for family in KernelRow WordEuklidCeiling DivisionFixedCost InverseChain ShoupMultiplier \
        HiddenInverse; do
        "${pin[@]}" build/bench/polygcd_bench --benchmark_filter="^$family/" \
            --benchmark_out="$out/$family.csv" --benchmark_out_format=csv | tee "$out/$family.txt"
    done
fi
[[ "$part" == --division ]] && exit 0

# The extended Euclid: against euklid, NTL and FLINT, on words per kernel
# and on multi-word residues, and whole runs of polygcd --bezout against
# FLINT's extended Euclid.
if [[ "$part" == all || "$part" == --bezout ]]; then
    for family in XEuklidVsEuklid XEuklidVsPlainXGCD XEuklidVsFlint MultiwordXEuklidVsEuklid \
        MultiwordXEuklidVsFlint; do
        "${pin[@]}" build/bench/polygcd_bench --benchmark_filter="^$family/" \
            --benchmark_out="$out/$family.csv" --benchmark_out_format=csv | tee "$out/$family.txt"
    done
    if [[ -x build/bench/flint_run ]]; then
        build/bench/bench_whole_run build/polygcd build/bench/flint_run 7 5000 2147483647 \
            "--bezout --threads 1" "--xgcd" | tee "$out/whole_run_bezout_5000.txt"
        build/bench/bench_whole_run build/polygcd build/bench/flint_run 7 2000 \
            170141183460469231731687303715884105727 "--bezout --threads 1" "--xgcd" |
            tee "$out/whole_run_bezout_127_bits.txt"
    fi
fi
[[ "$part" == --bezout ]] && exit 0

# Many small problems in one run: polygcd --batch against flint_run --batch,
# 100000 problems of fewer than 16 coefficients modulo 2^31 - 1.
if [[ "$part" == all || "$part" == --batch ]] && [[ -x build/bench/flint_run ]]; then
    build/bench/bench_whole_run build/polygcd build/bench/flint_run 9 16 2147483647 \
        --batch --batch 100000 | tee "$out/whole_run_batch.txt"
fi
[[ "$part" == --batch ]] && exit 0

# Moduli wider than a word: euklid per kernel against FLINT and NTL, and
# whole runs against the FLINT program at 127 and 255 bits (n = 4000) and at
# the largest prime below 2^1024 (n = 1500).
if [[ -x build/bench/bench_fp_throughput ]]; then
    "${pin[@]}" build/bench/bench_fp_throughput | tee "$out/fp_throughput.txt"
fi
for family in MultiwordEuklidVsFlint MultiwordEuklidVsPlainGCD MultiwordKernelVsPortable \
    MultiwordAvx2VsAdx MultiwordRows MultiwordEuklidVsFlintWords; do
    "${pin[@]}" build/bench/polygcd_bench --benchmark_filter="^$family/" \
        --benchmark_out="$out/$family.csv" --benchmark_out_format=csv | tee "$out/$family.txt"
done
if [[ -x build/bench/flint_run ]]; then
    for p in 170141183460469231731687303715884105727 \
        57896044618658097711785492504343953926634992332820282019728792003956564819949; do
        build/bench/bench_whole_run build/polygcd build/bench/flint_run 7 4000 "$p" |
            tee "$out/whole_run_flint_wide_${#p}_digits.txt"
    done
    # The largest prime below 2^1024, the one bench/multiword_bench.cpp finds.
    p1024=179769313486231590772930519078902473361797697894230657273430081157732675805500963132708477322407536021120113879871393357658789768814416622492847430639474124377767893424865485276302219601246094119453082952085005768838150682342462881473913110540827237163350510684586298239947245938479716304835356329624224137111
    build/bench/bench_whole_run build/polygcd build/bench/flint_run 7 1500 "$p1024" |
        tee "$out/whole_run_flint_wide_${#p1024}_digits.txt"
fi
[[ "$part" == --wide ]] && exit 0

"${pin[@]}" build/bench/polygcd_bench --benchmark_filter='^(EuklidVsPlainGCD|EuklidVsGCD|ReaderVsStreamInput)/' \
    | tee "$out/comparisons.txt"
# The growth runs share their counters, as the CSV output needs; so does each
# family of the word-size benchmarks.
"${pin[@]}" build/bench/polygcd_bench --benchmark_filter=Growth --benchmark_out="$out/growth.csv" \
    --benchmark_out_format=csv | tee "$out/growth.txt"
for family in WordEuklidVsPlainGCD WordEuklidVsFlint; do
    "${pin[@]}" build/bench/polygcd_bench --benchmark_filter="^$family/" \
        --benchmark_out="$out/$family.csv" --benchmark_out_format=csv | tee "$out/$family.txt"
done
"${pin[@]}" build/bench/bench_resources | tee "$out/bench_resources.txt"
build/bench/bench_whole_run build/polygcd build/bench/polygcd_reference 9 5000 |
    tee "$out/whole_run.txt"
if [[ -x build/bench/flint_run ]]; then
    for n in 5000 20000; do
        build/bench/bench_whole_run build/polygcd build/bench/flint_run 9 "$n" |
            tee "$out/whole_run_flint_$n.txt"
    done
fi

# Seconds per call of EuklidGrowth and GCDGrowth, by size, for gnuplot.
awk -F, '
    $1 ~ /^"(EuklidGrowth|GCDGrowth)\/[0-9]+"$/ {
        split($1, part, "[/\"]"); scale = ($5 ~ /ms/) ? 1e-3 : ($5 ~ /us/) ? 1e-6 : 1
        print part[2], part[3], $3 * scale
    }' "$out/growth.csv" > "$out/growth.dat"
gnuplot -c bench/growth.gp "$out/growth.dat" bench/euklid-gcd.png

# Seconds of euklid per kernel, FLINT's and NTL's classical Euclid, by size,
# modulo 2^31 - 1: "name n seconds" lines from the counters named *_s.
seconds_by_name() {
    awk -F, -v peer="$2" '
        /^name,/ { for (i = 1; i <= NF; i++) col[$i] = i; next }
        $1 ~ /\/p:0\// && $(col["error_occurred"]) == "" {
            n = $1; sub(/.*n:/, "", n); sub(/\/.*/, "", n)
            kernel = $(col["label"]); gsub(/"/, "", kernel)
            print kernel, n, $(col["\"euklid_s\""])
            if (!seen[n]++) print peer, n, $(col["\"" peer "_s\""])
        }' "$1"
}
{
    seconds_by_name "$out/WordEuklidVsPlainGCD.csv" PlainGCD
    if [[ -f "$out/WordEuklidVsFlint.csv" ]]; then
        seconds_by_name "$out/WordEuklidVsFlint.csv" flint | awk '$1 == "flint"'
    fi
} | sort -s -k1,1 > "$out/kernels.dat"
names="$(awk '!seen[$1]++ { printf "%s ", $1 }' "$out/kernels.dat")"
gnuplot -c bench/kernels.gp "$out/kernels.dat" bench/euklid-kernels.png "$names"
echo "plots: bench/euklid-gcd.png bench/euklid-kernels.png"
