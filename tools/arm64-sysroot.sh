#!/usr/bin/env bash
# Makes DIR a tree of Debian's arm64 packages that cross-building and running
# the tests for arm64 need (cmake/aarch64-linux-gnu.cmake): NTL, GMP and
# GoogleTest to build against; the C and C++ runtime libraries that
# qemu-aarch64 loads the programs with; and in DIR/DEBIAN the libraries'
# symbols and shlibs files, from which dpkg-shlibdeps derives an arm64
# package's dependencies, as it would from a package being built. The
# packages are unpacked, not installed: libntl-dev:arm64 cannot be installed
# beside the host's. Run as root on Debian; a DIR made from the same list is
# left as it is.
#   tools/arm64-sysroot.sh DIR
set -euo pipefail

if (($# != 1)); then
    echo "usage: $0 DIR" >&2
    exit 2
fi
dir=$1

packages=(libntl-dev libntl44 libgf2x3 libgmp-dev libgmp10 libgmpxx4ldbl libgtest-dev
          libc6 libstdc++6 libgcc-s1)
stamp="$dir/.packages"
if [[ -f "$stamp" && "$(cat "$stamp")" == "${packages[*]}" ]]; then
    exit 0
fi

echo "unpacking ${#packages[@]} arm64 packages into $dir ..." >&2
rm -rf "$dir"
mkdir -p "$dir/debs"
# The arm64 package lists beside the host's, without adding arm64 to dpkg's
# architectures.
apt_options=(-o "APT::Architectures=$(dpkg --print-architecture),arm64" -o APT::Sandbox::User=root)
apt-get "${apt_options[@]}" update -qq
(cd "$dir/debs" && apt-get "${apt_options[@]}" download -qq "${packages[@]/%/:arm64}")
mkdir -p "$dir/DEBIAN" "$dir/debs/control"
for deb in "$dir"/debs/*.deb; do
    dpkg-deb -x "$deb" "$dir"
    rm -rf "$dir/debs/control"/*
    dpkg-deb -e "$deb" "$dir/debs/control"
    for file in symbols shlibs; do
        if [[ -f "$dir/debs/control/$file" ]]; then
            cat "$dir/debs/control/$file" >>"$dir/DEBIAN/$file"
        fi
    done
done
rm -rf "$dir/debs"
echo "${packages[*]}" >"$stamp"
