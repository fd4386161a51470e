#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time on its seed corpus.
# Usage: scripts/fuzz.sh [seconds per target]   (a long run: scripts/fuzz.sh 3600)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DRACEFEED_FUZZ=ON -DRACEFEED_QT=OFF -DRACEFEED_TESTS=OFF >/dev/null
cmake --build build/fuzz -j "$(nproc)"

shopt -s nullglob
targets=(build/fuzz/fuzz/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
    echo "no fuzz targets built" >&2
    exit 1
fi
for target in "${targets[@]}"; do
    name=$(basename "$target")
    work=build/fuzz/corpus/$name
    mkdir -p "$work"
    echo "-- $name for ${seconds}s"
    # New inputs go to the work folder; the seed corpus in the repository stays as committed.
    "$target" -max_total_time="$seconds" -print_final_stats=1 "$work" "fuzz/corpus/$name" 2>&1 | tail -n 12
done
