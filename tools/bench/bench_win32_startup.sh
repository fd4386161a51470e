#!/usr/bin/env bash
# Start-up benchmark of the Windows build under Wine: process start to the main window shown and
# waiting for input (racefeed_win32_start, which then closes it by its close box and waits for
# the end), on a temporary prefix and display (scripts/wine-session.sh) set up as a Japanese
# system (LC_ALL=ja_JP.UTF-8), whose terminal profile names a download folder. Measured:
#   racefeed.exe on a fresh machine (no RACEFEED.INI) and on a kept profile (as a start left it,
#     SAVE=NO, dated an hour back: its writes change nothing);
#   the fair floor (racefeed_win32_fair_floor): the same main window made the plain way;
#   the fair floor after the same start-up made through kernel32's profile functions, fresh and
#     kept, as the program started before it had its own store;
#   a bare window with the program's manifest and icon, for reference.
# All are stripped as the packages strip racefeed.exe. They take turns, a few starts each, so that a machine whose speed changes during the run slows
# all alike; each profile is put in place before each start, untimed. Prints the median of each
# with the fastest and slowest start, and the ratios of the medians.
#   tools/bench/bench_win32_startup.sh [BUILD_FOLDER] [RUNS]     (defaults: build/windows, 20)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-"$root/build/windows"}" && pwd)
runs=${2:-20}
cmake --build "$build" --target racefeed racefeed_win32_start racefeed_win32_bare_window \
    racefeed_win32_fair_floor racefeed_win32_desktop_keeper >/dev/null

cd "$root"
wine_session_name=racefeed-win32-bench
wine_session_tools="$build/tools/dev"
. scripts/wine-session.sh
export LC_ALL=ja_JP.UTF-8
printf '[HideTerm]\r\nDOWNLOADPATH=C:\\DL\r\n' >"$WINEPREFIX/drive_c/windows/Hideterm.INI"
mkdir -p "$WINEPREFIX/drive_c/DL"

probe="$build/tools/bench/racefeed_win32_start.exe"
# Each program as the packages ship racefeed.exe: stripped of its debugging information, which
# a build keeps in the image for Wine to read at every start.
for program in src/racefeed.exe tools/bench/racefeed_win32_fair_floor.exe tools/bench/racefeed_win32_bare_window.exe; do
    x86_64-w64-mingw32-strip -o "$work/$(basename "$program")" "$build/$program"
done
racefeed=$(winepath -w "$work/racefeed.exe")
floor=$(winepath -w "$work/racefeed_win32_fair_floor.exe")
bare=$(winepath -w "$work/racefeed_win32_bare_window.exe")
# The kept profile: what a first start leaves.
wine "$probe" --no-profile "$racefeed" 1 >/dev/null
cp "$WINEPREFIX/drive_c/windows/RACEFEED.INI" "$work/kept.ini"
kept=$(winepath -w "$work/kept.ini")

names=("racefeed.exe, fresh" "racefeed.exe, kept" "fair floor"
    "fair floor + kernel32 start-up, fresh" "fair floor + kernel32 start-up, kept" "bare window")
start() { # INDEX COUNT: that many starts of entry INDEX, their times appended to its file
    local -a how
    case $1 in
    0) how=(--no-profile "$racefeed" "$2") ;;
    1) how=(--profile "$kept" "$racefeed" "$2") ;;
    2) how=(--no-profile "$floor" "$2") ;;
    3) how=(--no-profile "$floor" "$2" --kernel32-startup) ;;
    4) how=(--profile "$kept" "$floor" "$2" --kernel32-startup) ;;
    5) how=(--no-profile "$bare" "$2") ;;
    esac
    wine "$probe" "${how[@]}" | grep -v '^mean' >>"$work/times.$1"
}
for i in "${!names[@]}"; do
    start "$i" 1 && : >"$work/times.$i" # one start first, not counted
done
turn=4
for _ in $(seq $(((runs + turn - 1) / turn))); do
    for i in "${!names[@]}"; do start "$i" "$turn"; done
done

median() { sort -n "$work/times.$1" | awk '{t[NR] = $1} END {m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; printf "%.0f", m}'; }
range() { sort -n "$work/times.$1" | awk 'NR == 1 {low = $1} {high = $1} END {printf "%.0f-%.0f", low, high}'; }
ratio() { awk -v a="$(median "$1")" -v b="$(median "$2")" 'BEGIN {printf "%.2f", a / b}'; }
for i in "${!names[@]}"; do
    printf '%-40s median %5s ms  (%s ms)\n' "${names[$i]}" "$(median "$i")" "$(range "$i")"
done
echo "racefeed.exe fresh / fair floor: $(ratio 0 2)   kept / fair floor: $(ratio 1 2)"
echo "racefeed.exe fresh / floor + kernel32 start-up, fresh: $(ratio 0 3)   kept / the same, kept: $(ratio 1 4)"
echo "fair floor / bare window: $(ratio 2 5)"
echo "($(wc -l <"$work/times.0") starts each, in turns of $turn; Wine $(wine --version), $(nproc) processors)"
