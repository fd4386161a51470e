#!/usr/bin/env bash
# Profile store benchmark under Wine: racefeed_bench_kernel32 (the Windows cross build) times the
# store beside kernel32's own profile functions and beside a durable floor in one process, on a
# temporary Wine prefix (scripts/wine-session.sh) with the ANSI code page 932, and prints
# microseconds per call and the ratios (see tools/bench/bench_kernel32.cpp).
#   tools/bench/bench_kernel32.sh
# Figures depend on the disk (the store's changing write waits for its flush) and on how busy
# the machine is; run it on a quiet one.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
cmake --preset windows >/dev/null
cmake --build --preset windows --target racefeed_bench_kernel32 >/dev/null

wine_session_name=racefeed-bench-kernel32
. scripts/wine-session.sh
LC_ALL=ja_JP.UTF-8 wine build/windows/tools/bench/racefeed_bench_kernel32.exe
