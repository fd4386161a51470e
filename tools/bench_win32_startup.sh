#!/usr/bin/env bash
# Start-up benchmark of the Windows build under Wine: process start to the main window shown and
# waiting for input, for racefeed.exe beside a bare Win32 window with the same manifest and
# icon, and for reference the bare window with one themed push button, which pays what any
# window with a common control pays once. Each is started RUNS times by racefeed_win32_start
# (which closes the window and waits for the program to end), after one start that is not
# counted, on a temporary prefix and display (scripts/wine-session.sh) whose terminal profile
# names a download folder. Prints the medians, the means and the ratios of the medians.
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
# The three take turns, a few starts each, so that a machine whose speed changes during the run
# (a shared or virtual one) slows all three alike; the medians are compared.
programs=("$build/src/racefeed.exe" "$build/tools/racefeed_win32_bare_window.exe"
    "$build/tools/racefeed_win32_bare_window.exe --button")
names=("racefeed.exe" "bare window" "bare window with a button")
start() { # INDEX RUNS: that many starts of program INDEX, their times appended to its file
    local program=${programs[$1]%% --*} argument=""
    [ "$program" != "${programs[$1]}" ] && argument=--button
    wine "$probe" "$(winepath -w "$program")" "$2" $argument | grep -v '^mean' >>"$work/times.$1"
}
for i in 0 1 2; do
    start "$i" 1 && : >"$work/times.$i" # one start first, not counted
done
turn=4
for _ in $(seq $(((runs + turn - 1) / turn))); do
    for i in 0 1 2; do start "$i" "$turn"; done
done
median() { sort -n "$work/times.$1" | awk '{t[NR] = $1} END {m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; printf "%.0f", m}'; }
mean() { awk '{s += $1} END {printf "%.0f", s / NR}' "$work/times.$1"; }
program=$(median 0)
for i in 0 1 2; do
    line=$(printf '%-27s median %5s ms   mean %5s ms' "${names[$i]}" "$(median "$i")" "$(mean "$i")")
    [ "$i" -gt 0 ] && line+="   ratio $(awk -v a="$program" -v b="$(median "$i")" 'BEGIN {printf "%.2f", a / b}')"
    echo "$line"
done
echo "($(wc -l <"$work/times.0") starts each, in turns of $turn; Wine $(wine --version), $(nproc) processors)"
