#!/usr/bin/env bash
# Instructions per residue of the arm64 word kernels' two-quotient pass, as
# qemu-aarch64 executes them: the emulator's times say nothing of an arm64
# processor's, but what it executes is what the processor would, one
# instruction at a time. Needs the arm64 build (bash tools/test.sh --arm64).
# Writes build-arm64/bench-results/instructions.txt.
#   bench/arm64_instructions.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-arm64
sysroot=$build/sysroot
out=$build/bench-results
mkdir -p "$out"
tree_libs=$sysroot/usr/lib/aarch64-linux-gnu
aarch64-linux-gnu-g++ -O2 -std=c++17 -Ilib -Iinclude -isystem "$sysroot/usr/include" \
    bench/row_instructions.cpp "$build/libpolygcd_lib.a" -L"$tree_libs" \
    -Wl,-rpath-link,"$tree_libs" -lntl -lgmp -pthread -o "$out/row_instructions"

# Every instruction in a block of its own, every block's run logged: the
# lines of the log are the instructions executed.
executed() {
    local log
    log=$(mktemp)
    qemu-aarch64 -L "$sysroot" -singlestep -d nochain,exec -D "$log" \
        "$out/row_instructions" "$@" >/dev/null
    grep -c '^Trace' "$log"
    rm -f "$log"
}

n=4096
reps=8
{
    echo "date: $(date -u +%Y-%m-%dT%H:%M:%SZ)"
    echo "compiler: $(aarch64-linux-gnu-g++ --version | head -1)"
    echo "emulator: $(qemu-aarch64 --version | head -1)"
    echo "instructions per residue of submul2, rows of $n, $reps passes:"
    # 2^31 - 1; the largest prime below 2^31.5, up to which the portable
    # kernel reduces its whole fused sum once; the largest below 2^32; the
    # smallest above it, where the NEON kernel's doubles begin; 2^50 - 27.
    # Above 2^50, where NEON has no exact product, the portable kernel alone:
    # 2^60 - 93 and 2^63 - 25.
    for p in 2147483647 3037000493 4294967291 4294967311 1125899906842597 \
        1152921504606846883 9223372036854775783; do
        for kernel in neon scalar; do
            [[ $kernel == neon && $p -ge 1125899906842624 ]] && continue
            base=$(executed "$kernel" "$p" "$n" 0)
            total=$(executed "$kernel" "$p" "$n" "$reps")
            echo "p = $p, $kernel: $(awk -v t="$total" -v b="$base" -v r="$((reps * n))" 'BEGIN { printf "%.2f", (t - b) / r }')"
        done
    done
} | tee "$out/instructions.txt"
