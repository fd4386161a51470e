#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time on its seed corpus.
# Usage: scripts/fuzz.sh [seconds per target] [libFuzzer options...]
#   CI:        scripts/fuzz.sh 60
#   long run:  scripts/fuzz.sh 3600 -fork=8      (eight fuzzing processes per target)
# A target over real files (its name ends in _store or _files) costs disk writes per input and
# gets a budget of its own: STORE_SECONDS, a third of the others' unless given.
# An input that fails a check or trips a sanitizer is kept in build/fuzz/artifacts/<target>/ and
# fails the run; reproduce it with build/fuzz/fuzz/<target> <that file>.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
store_seconds=${STORE_SECONDS:-$(((seconds + 2) / 3))}
options=("${@:2}")

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${JOBS:-$(nproc)}"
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
    budget=$seconds
    case $name in *_store | *_files) budget=$store_seconds ;; esac
    run=(-max_total_time="$budget" -print_final_stats=1 -artifact_prefix="$artifacts/")
    # The profile targets share their input's form, and so their seeds and dictionary.
    seeds=fuzz/corpus/${name%_store}
    dictionary=fuzz/${name%_store}.dict
    [ -f "$dictionary" ] && run+=(-dict="$dictionary")
    echo "-- $name for ${budget}s"
    # New inputs go to the work folder; the seed corpus in the repository stays as committed.
    if "$target" "${run[@]}" "${options[@]}" "$work" "$seeds" >"$log" 2>&1; then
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
