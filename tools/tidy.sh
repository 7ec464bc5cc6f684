#!/usr/bin/env bash
# Runs clang-tidy, with the checks of .clang-tidy, over the program's sources;
# any finding fails. Uses the compile database of build/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh --tidy
cmake -S . -B build >/dev/null
echo "clang-tidy on the program's sources ..." >&2
# Findings go to standard output; clang-tidy's counts of the warnings it
# suppressed in system headers, on standard error, are noise.
clang-tidy -p build --quiet lib/*/*.cpp lib/kernels/*/*.cpp main.cpp sweep.cpp 2>/dev/null
echo "clang-tidy: no findings" >&2
