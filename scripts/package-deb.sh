#!/usr/bin/env bash
# Builds the Debian package: an optimised build without the tests in its own folder, with
# Debian's hardening flags, then `cpack -G DEB`. Prints the package's path on standard output, everything else on standard error.
# Usage: scripts/package-deb.sh [build folder, default build/package]
#   then:  sudo apt install ./build/package/racefeed_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/package}

scripts/install-deps.sh package >&2
# Debian's hardening flags, all of them, as a package build takes them from dpkg-buildflags:
# CMake reads no CPPFLAGS, so the preprocessor's go with the compiler's.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRACEFEED_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >&2
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >&2
rm -f "$build"/racefeed_*.deb
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build" >&2
ls "$build"/racefeed_*.deb
