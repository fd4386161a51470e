#!/usr/bin/env bash
# Installs what is missing, then builds and runs every check: formatting, the test suite
# (warnings as errors; it includes the validators of the metainfo file, the desktop entry and
# the manual page, and the accessibility test over the bus), the window snapshots, the Debian
# package and its contents, the Windows builds (x64 and x86) with their suites under Wine, the
# same Linux suite under AddressSanitizer and UndefinedBehaviorSanitizer, and a bounded run of
# each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
jobs=${JOBS:-$(nproc)}
export JOBS=$jobs CMAKE_BUILD_PARALLEL_LEVEL=$jobs

echo "== formatting"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run -Werror

echo "== build and test"
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs"
ctest --preset linux -j "$jobs" | tee build/ci/ctest.log

echo "== window snapshots"
QT_QPA_PLATFORM=offscreen build/ci/tools/snapshots/racefeed_snapshots build/ci/snapshots

echo "== Debian package"
deb=$(scripts/package-deb.sh build/package)
tests/package/check_deb.sh "$deb"

echo "== Windows build and test, under Wine"
time scripts/windows-test.sh | tee build/ci/windows-ctest.log

echo "== sanitizers"
scripts/sanitize.sh

echo "== fuzzing"
scripts/fuzz.sh "${FUZZ_SECONDS:-60}"

# The suites' own closing lines once more, last, after the sanitizer and fuzzing output.
echo "== done"
echo "Linux:   $(grep -E "tests passed, [0-9]+ tests failed out of [0-9]+" build/ci/ctest.log | tail -n 1)"
# The x64 suite's line, then the x86 suite's.
grep -E "tests passed, [0-9]+ tests failed out of [0-9]+" build/ci/windows-ctest.log |
    sed '1s/^/Windows x64: /; 2s/^/Windows x86: /'
