#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
#   tools/test.sh             Release build, in build/
#   tools/test.sh --sanitize  AddressSanitizer and UndefinedBehaviorSanitizer, in build-sanitize/
#   tools/test.sh --tsan      ThreadSanitizer, in build-tsan/: the tests of the
#                             threaded paths (the team, euklid with a team,
#                             and the black-box runs with --threads)
#   tools/test.sh --arm64     cross-built for arm64 Linux, in build-arm64/, and
#                             every test run under qemu-aarch64
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build
flags=()
select=()
repeat=()
benchmarks=ON
case "${1:-}" in
--sanitize)
    dir=build-sanitize
    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOLYGCD_SANITIZE=ON)
    ;;
--tsan)
    dir=build-tsan
    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOLYGCD_TSAN=ON)
    select=(-R 'Team|ATeam|Cli')
    benchmarks=OFF
    ;;
--arm64)
    dir=build-arm64
    flags=(-DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
           -DPOLYGCD_ARM64_SYSROOT="$PWD/build-arm64/sysroot")
    benchmarks=OFF
    # Once in some thousands of the programs' starts under qemu-aarch64, a
    # run has ended with status 1 and nothing on standard error, which no
    # native run has shown: a failed test runs once more, and fails only
    # when it fails again.
    repeat=(--repeat until-pass:2)
    ;;
esac

if [[ "${1:-}" == --arm64 ]]; then
    bash tools/install-deps.sh --test --arm64
    bash tools/arm64-sysroot.sh build-arm64/sysroot
else
    bash tools/install-deps.sh --test
fi
cmake -S . -B "$dir" "${flags[@]}" -DPOLYGCD_TESTS=ON -DPOLYGCD_BENCHMARKS=$benchmarks >/dev/null
cmake --build "$dir" -j"$(nproc)"
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" "${select[@]}" "${repeat[@]}"
