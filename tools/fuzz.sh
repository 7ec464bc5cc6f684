#!/usr/bin/env bash
# Builds the reader's fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it for SECONDS (default 30) from the
# committed seed corpus. New inputs go to a scratch folder, not the corpus;
# a crash leaves its input in build-fuzz/ and fails the run.
#   tools/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"

bash tools/install-deps.sh --fuzz
CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOLYGCD_FUZZ=ON \
    -DPOLYGCD_TESTS=OFF -DPOLYGCD_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz --target read_poly_fuzz -j"$(nproc)"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
build-fuzz/fuzz/read_poly_fuzz -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix=build-fuzz/ "$scratch" fuzz/corpus
