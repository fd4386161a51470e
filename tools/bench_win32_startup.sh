#!/usr/bin/env bash
# Start-up benchmark of the Windows build under Wine: process start to the main window shown and
# waiting for input, for racefeed.exe beside a bare Win32 window with the same manifest and
# icon, and for reference the bare window with one themed push button, which pays what any
# window with a common control pays once. Each is started RUNS times by racefeed_win32_start
# (which closes the window and waits for the program to end), after one start that is not
# counted, on a temporary prefix and display (scripts/wine-session.sh) whose terminal profile
# names a download folder. Prints the means and the ratios.
#   tools/bench_win32_startup.sh [BUILD_FOLDER] [RUNS]     (defaults: build/windows, 20)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-"$root/build/windows"}" && pwd)
runs=${2:-20}
cmake --build "$build" --target racefeed racefeed_win32_start racefeed_win32_bare_window \
    racefeed_win32_desktop_keeper >/dev/null

cd "$root"
wine_session_name=racefeed-win32-bench
wine_session_tools="$build/tools"
. scripts/wine-session.sh
printf '[HideTerm]\r\nDOWNLOADPATH=C:\\DL\r\n' >"$WINEPREFIX/drive_c/windows/Hideterm.INI"
mkdir -p "$WINEPREFIX/drive_c/DL"

probe="$build/tools/racefeed_win32_start.exe"
mean() { # PROGRAM [ARGUMENT]: the mean start-to-shown time in milliseconds
    local program
    program=$(winepath -w "$1")
    wine "$probe" "$program" 1 ${2:+"$2"} >/dev/null
    wine "$probe" "$program" "$runs" ${2:+"$2"} | awk '/^mean/ {print $2}'
}
program=$(mean "$build/src/racefeed.exe")
bare=$(mean "$build/tools/racefeed_win32_bare_window.exe")
button=$(mean "$build/tools/racefeed_win32_bare_window.exe" --button)
echo "racefeed.exe                $program ms"
echo "bare window                 $bare ms   ratio $(awk -v a="$program" -v b="$bare" 'BEGIN {printf "%.2f", a / b}')"
echo "bare window with a button   $button ms   ratio $(awk -v a="$program" -v b="$button" 'BEGIN {printf "%.2f", a / b}')"
echo "($runs runs each, Wine $(wine --version), $(nproc) processors)"
