#!/usr/bin/env bash
# Installs what is missing, builds polygcd and runs it: on standard input when
# something is piped or redirected in, otherwise on the worked example.
set -euo pipefail
cd "$(dirname "$0")/.."

# The set-up steps must not read the input meant for polygcd.
bash tools/install-deps.sh </dev/null
cmake -S . -B build -DPOLYGCD_TESTS=OFF -DPOLYGCD_BENCHMARKS=OFF </dev/null >/dev/null
cmake --build build --target polygcd -j"$(nproc)" </dev/null >/dev/null

if [[ -p /dev/stdin || -f /dev/stdin ]]; then
    exec build/polygcd
fi
echo "7 [1 2 1] [1 1]" | build/polygcd
