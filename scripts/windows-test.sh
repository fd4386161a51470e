#!/usr/bin/env bash
# Cross-builds RACEFEED and its tests for Windows (mingw-w64, everything linked statically) and
# runs the tests under Wine on a temporary prefix and a private X server for the windows, both
# gone again at the end; then renders every window to PNG in build/windows/snapshots.
# Usage: scripts/windows-test.sh [ctest options...]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh windows
jobs=${JOBS:-$(nproc)}

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"

# One file each: only the system's own DLLs, none of the toolchain's (libstdc++, libgcc, winpthread).
for program in build/windows/src/racefeed.exe build/windows/tests/bin/*.exe; do
    dlls=$(x86_64-w64-mingw32-objdump -p "$program" | awk '/DLL Name:/ {print $3}')
    if grep -qi '^lib' <<<"$dlls"; then
        echo "$program needs DLLs of the toolchain:" $dlls >&2
        exit 1
    fi
done
echo "-- racefeed.exe imports:" $(x86_64-w64-mingw32-objdump -p build/windows/src/racefeed.exe |
    awk '/DLL Name:/ {print $3}')

work=$(mktemp -d "${TMPDIR:-/tmp}/racefeed-wine-XXXXXX")
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
# No Mono or Gecko installer, no menu entries or file associations.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Whatever Wine still writes for the desktop stays in the temporary folder too.
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
# The C locale gives Wine the ANSI code page 1252, so that a conversion that took the process's
# code page for 932 would show; a test that needs 932 as the ANSI code page sets LC_ALL=ja_JP.UTF-8.
export LC_ALL=C.UTF-8
xvfb_pid=""
cleanup() {
    wineserver -k 2>/dev/null || true
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# The windows' tests show real windows: on a display of the run's own, at 96 dpi.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
export DISPLAY=":$(cat "$work/display")"

# The prefix's server stays up for the whole run, so that each test program starts quickly.
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot -i
# Wine draws the windows' frames itself (there is no window manager), and no sound device is
# looked for when a message box beeps.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null
wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /t REG_SZ /d '' /f >/dev/null
ctest --preset windows -j "$jobs" "$@"

# Every window as the Japanese system shows it (menus in its UI font).
rm -rf build/windows/snapshots
LC_ALL=ja_JP.UTF-8 wine build/windows/tools/racefeed_win32_snapshots.exe "$(winepath -w build/windows/snapshots)"
