#!/usr/bin/env bash
# Builds the Windows packages on Debian: build/windows/packages/racefeed-<version>-windows-x64.zip
# and racefeed-<version>-windows-x64.msi.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh windows
cmake --preset windows >/dev/null
cmake --build --preset windows --target packages
ls build/windows/packages/racefeed-*-windows-x64.*
