#!/usr/bin/env bash
# Builds the Windows packages on Debian, for 64-bit Windows in build/windows/packages
# (racefeed-<version>-windows-x64.zip and .msi) and for 32-bit Windows, and 64-bit Windows' 32-bit
# side, in build/windows-x86/packages (racefeed-<version>-windows-x86.zip and .msi).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh windows
for preset in windows windows-x86; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" --target packages
done
ls build/windows/packages/racefeed-*-windows-x64.* build/windows-x86/packages/racefeed-*-windows-x86.*
