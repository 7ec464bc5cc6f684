#!/usr/bin/env bash
# Installs, as root on Debian, the packages that are needed and not there yet.
#   tools/install-deps.sh          what building and running the programs needs
#   tools/install-deps.sh --test   that, and what the tests and benchmarks need
#   tools/install-deps.sh --fuzz   that, and clang with libFuzzer
set -euo pipefail

packages=(cmake make g++ libntl-dev libgmp-dev gnuplot-nox)
case "${1:-}" in
--test) packages+=(googletest libgtest-dev libbenchmark-dev groff dpkg-dev file) ;;
--fuzz) packages+=(clang libclang-rt-dev) ;;
"") ;;
*) echo "usage: $0 [--test|--fuzz]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
    echo "installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}" >/dev/null
fi
