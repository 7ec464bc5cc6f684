#!/usr/bin/env bash
# Installs, as root on Debian, the packages the build and tests need and that
# are not there yet. Already-installed packages are left alone.
set -euo pipefail

packages=(
    cmake make g++ pkg-config
    libntl-dev libgmp-dev gnuplot-nox
    googletest libgtest-dev libbenchmark-dev
    clang libclang-rt-dev
    groff dpkg-dev file
)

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
