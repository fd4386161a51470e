#!/usr/bin/env bash
# Builds RACEFEED and starts it: against the user's Wine prefix when it holds the terminal's
# profile, otherwise against a demo prefix made under the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRACEFEED_TESTS=OFF >/dev/null
cmake --build build --target racefeed
exec tools/run_demo.sh build
