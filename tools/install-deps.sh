#!/usr/bin/env bash
# Installs, as root on Debian, the packages that are needed and not there yet.
#   tools/install-deps.sh             what building and running the programs needs
#   tools/install-deps.sh --test      that, and what the tests and benchmarks need
#                                     (packaging included: the tests build the .deb)
#   tools/install-deps.sh --package   that, and what cpack -G DEB needs
#   tools/install-deps.sh --bench     that, and FLINT, a peer the benchmarks measure against
#   tools/install-deps.sh --fuzz      that, and clang with libFuzzer
#   tools/install-deps.sh --tidy      that, and clang-tidy
#   tools/install-deps.sh --arm64     that, and the arm64 cross compiler and
#                                     qemu-aarch64 (tools/arm64-sysroot.sh
#                                     unpacks the arm64 libraries)
# Options combine. What it installs is said on standard error.
set -euo pipefail

packages=(cmake make g++ libntl-dev libgmp-dev gnuplot-nox)
packaging=(dpkg-dev file)
for option in "$@"; do
    case "$option" in
    --test) packages+=(googletest libgtest-dev libbenchmark-dev libsimde-dev groff pkgconf "${packaging[@]}") ;;
    --package) packages+=("${packaging[@]}") ;;
    --bench) packages+=(libflint-dev) ;;
    --fuzz) packages+=(clang libclang-rt-dev) ;;
    --tidy) packages+=(clang-tidy) ;;
    --arm64) packages+=(g++-aarch64-linux-gnu qemu-user) ;;
    *) echo "usage: $0 [--test] [--package] [--bench] [--fuzz] [--tidy] [--arm64]" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
    echo "installing ${#missing[@]} packages: ${missing[*]} ..." >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}" >/dev/null
fi
