#!/usr/bin/env bash
# Installs what is missing, builds polygcd and runs it: on standard input when
# something is piped or redirected in, otherwise on the worked example.
# What it is doing goes to standard error, a line a step; standard output
# holds only polygcd's two lines.
set -euo pipefail
cd "$(dirname "$0")/.."

# The set-up steps must not read the input meant for polygcd.
bash tools/install-deps.sh </dev/null
echo "configuring in build/ ..." >&2
cmake -S . -B build -DPOLYGCD_TESTS=OFF -DPOLYGCD_BENCHMARKS=OFF </dev/null >/dev/null
echo "building polygcd ..." >&2
cmake --build build --target polygcd -j"$(nproc)" </dev/null >/dev/null

if [[ -p /dev/stdin || -f /dev/stdin ]]; then
    echo "running build/polygcd on standard input:" >&2
    exec build/polygcd
fi
echo "running build/polygcd on the worked example 7 [1 2 1] [1 1]:" >&2
echo "7 [1 2 1] [1 1]" | build/polygcd
