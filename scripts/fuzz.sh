#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time on its seed corpus.
# Usage: scripts/fuzz.sh [seconds per target] [libFuzzer options...]
#   CI:        scripts/fuzz.sh 60
#   long run:  scripts/fuzz.sh 3600 -fork=8      (eight fuzzing processes per target)
# An input that fails a check or trips a sanitizer is kept in build/fuzz/artifacts/<target>/ and
# fails the run; reproduce it with build/fuzz/fuzz/<target> <that file>.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
options=("${@:2}")

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
# Every committed input first, then the bounded search.
ctest --preset fuzz

shopt -s nullglob
targets=(build/fuzz/fuzz/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
    echo "no fuzz targets built" >&2
    exit 1
fi
status=0
for target in "${targets[@]}"; do
    [ -x "$target" ] && [ -f "$target" ] || continue
    name=$(basename "$target")
    work=build/fuzz/corpus/$name
    artifacts=build/fuzz/artifacts/$name
    log=build/fuzz/$name.log
    mkdir -p "$work" "$artifacts"
    run=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/")
    [ -f "fuzz/$name.dict" ] && run+=(-dict="fuzz/$name.dict")
    echo "-- $name for ${seconds}s"
    # New inputs go to the work folder; the seed corpus in the repository stays as committed.
    if "$target" "${run[@]}" "${options[@]}" "$work" "fuzz/corpus/$name" >"$log" 2>&1; then
        grep -E '^#[0-9]+.*(DONE|cov:)' "$log" | tail -n 1
        grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$log" || true
    else
        status=1
        echo "!! $name failed (full log: $log)" >&2
        sed -n '/racefeed fuzz check failed\|ERROR: \(AddressSanitizer\|LeakSanitizer\|libFuzzer\)\|runtime error:/,$p' \
            "$log" | head -n 60 >&2
        ls "$artifacts" >&2
    fi
done
exit $status
