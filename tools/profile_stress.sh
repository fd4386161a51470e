#!/bin/sh
# The profile store beside other processes at full size (racefeed_profile_stress): on Linux, and
# under Wine the Windows cross build on a temporary prefix, gone again at the end. Prints the
# figures; the process tests check the same scenarios at a smaller size.
#   tools/profile_stress.sh [linux|windows|both] [two|kernel32|looks|held|large|kills|rewriter]...
# The two-writer and kill figures take a flush per write: on a busy machine they take minutes.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
hosts=${1:-both}
[ $# -gt 0 ] && shift

if [ "$hosts" = linux ] || [ "$hosts" = both ]; then
    cmake --preset linux >/dev/null
    cmake --build --preset linux --target racefeed_profile_stress >/dev/null
    echo "== Linux"
    build/ci/tools/racefeed_profile_stress "$@"
fi

if [ "$hosts" = windows ] || [ "$hosts" = both ]; then
    cmake --preset windows >/dev/null
    cmake --build --preset windows --target racefeed_profile_stress >/dev/null
    work=$(mktemp -d)
    export WINEPREFIX="$work/prefix" HOME="$work/home" WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
    unset DISPLAY WAYLAND_DISPLAY
    cleanup() {
        wineserver -k 2>/dev/null || true
        rm -rf "$work"
    }
    trap cleanup EXIT INT TERM
    mkdir -p "$HOME"
    wineboot -i >/dev/null 2>&1
    echo "== Windows build under $(wine --version)"
    wine build/windows/tools/racefeed_profile_stress.exe "$@"
fi
