#!/usr/bin/env bash
# Installs what is missing, then builds and runs every check: formatting, the test suite
# (warnings as errors), the window snapshots, the Windows build with its headless suite under
# Wine, the same Linux suite under AddressSanitizer and UndefinedBehaviorSanitizer, and a
# bounded run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
jobs=$(nproc)

echo "== formatting"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run -Werror

echo "== build and test"
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs"
ctest --preset linux -j "$jobs" | tee build/ci/ctest.log

echo "== window snapshots"
QT_QPA_PLATFORM=offscreen build/ci/tools/racefeed_snapshots build/ci/snapshots

echo "== Windows build and test, under Wine"
time scripts/windows-test.sh | tee build/ci/windows-ctest.log

echo "== sanitizers"
scripts/sanitize.sh

echo "== fuzzing"
scripts/fuzz.sh "${FUZZ_SECONDS:-60}"

# The suites' own closing lines once more, last, after the sanitizer and fuzzing output.
echo "== done"
echo "Linux:   $(grep -E "tests passed, [0-9]+ tests failed out of [0-9]+" build/ci/ctest.log | tail -n 1)"
echo "Windows: $(grep -E "tests passed, [0-9]+ tests failed out of [0-9]+" build/ci/windows-ctest.log | tail -n 1)"
