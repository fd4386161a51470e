#!/bin/sh
# Start-up benchmark: process start to the main window shown, for racefeed_startup_probe (the
# program's own composition, ended once its main window is exposed and painted) on a fresh
# machine (no RACEFEED.INI) and on a kept profile (as a start left it, SAVE=NO, dated an hour
# back), beside racefeed_fair_floor (the same main window made the plain way in Qt) and, for
# reference, racefeed_bare_window (an empty Qt main window), each ended the same way, on a demo
# prefix. They take turns, a few starts each, so that a machine whose speed changes during the
# run slows all alike; each profile is put in place before each start, untimed. Prints the median
# of each with the fastest and slowest start, and the ratios of the medians.
#   tools/bench/bench_startup.sh [--instructions] [BUILD_FOLDER] [RUNS]     (defaults: build/ci, 40)
# Uses the display in $DISPLAY, else a private Xvfb if installed, else the offscreen platform.
# With --instructions it also counts each one's instructions under valgrind's callgrind (the
# started process only), which unlike the times repeat from run to run on a busy machine.
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
instructions=no
if [ "${1:-}" = "--instructions" ]; then
    instructions=yes
    shift
    if ! command -v valgrind >/dev/null 2>&1; then
        echo "--instructions needs valgrind" >&2
        exit 1
    fi
fi
build=${1:-"$root/build/ci"}
runs=${2:-40}

cmake --build "$build" --target racefeed_startup_probe racefeed_fair_floor racefeed_bare_window >/dev/null
probe="$build/tools/bench/racefeed_startup_probe"
floor="$build/tools/bench/racefeed_fair_floor"
bare="$build/tools/bench/racefeed_bare_window"

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

WINEPREFIX=$("$root/tools/dev/make_demo_prefix.sh" "$work/prefix")
export WINEPREFIX
profile="$WINEPREFIX/drive_c/windows/RACEFEED.INI"

if [ -n "${DISPLAY:-}" ]; then
    where="display $DISPLAY"
elif command -v Xvfb >/dev/null 2>&1; then
    display_number=$((90 + $$ % 100))
    Xvfb ":$display_number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    DISPLAY=":$display_number"
    export DISPLAY
    tries=0
    until [ -e "/tmp/.X11-unix/X$display_number" ] || [ $tries -ge 50 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    where="Xvfb $DISPLAY"
else
    QT_QPA_PLATFORM=offscreen
    export QT_QPA_PLATFORM
    where="offscreen platform"
fi

# The kept profile: what a first start leaves.
rm -f "$profile"
"$probe" >/dev/null 2>&1
cp "$profile" "$work/kept.ini"
put_profile() { # fresh | kept
    if [ "$1" = fresh ]; then
        rm -f "$profile"
    else
        cp "$work/kept.ini" "$profile"
        touch -d '1 hour ago' "$profile"
    fi
}

names="racefeed_fresh racefeed_kept fair_floor bare_window"
start() { # NAME COUNT: that many starts, their microseconds appended to the name's file
    i=0
    while [ $i -lt "$2" ]; do
        case $1 in
        racefeed_fresh) put_profile fresh && command=$probe ;;
        racefeed_kept) put_profile kept && command=$probe ;;
        fair_floor) command=$floor ;;
        bare_window) command=$bare ;;
        esac
        begin=$(date +%s%N)
        "$command" >/dev/null 2>&1
        end=$(date +%s%N)
        echo $(((end - begin) / 1000)) >>"$work/times.$1"
        i=$((i + 1))
    done
}
for name in $names; do
    start "$name" 1 && : >"$work/times.$name" # one start first, not counted
done
turn=4
rounds=$(((runs + turn - 1) / turn))
round=0
while [ $round -lt $rounds ]; do
    for name in $names; do start "$name" $turn; done
    round=$((round + 1))
done

median() { sort -n "$work/times.$1" | awk '{t[NR] = $1} END {m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; printf "%.1f", m / 1000}'; }
range() { sort -n "$work/times.$1" | awk 'NR == 1 {low = $1} {high = $1} END {printf "%.1f-%.1f", low / 1000, high / 1000}'; }
ratio() { awk -v a="$(median "$1")" -v b="$(median "$2")" 'BEGIN {printf "%.2f", a / b}'; }
echo "start-up to main window shown ($where, $(wc -l <"$work/times.fair_floor") starts each, in turns of $turn):"
for name in $names; do
    printf '  %-16s median %6s ms  (%s ms)\n' "$name" "$(median "$name")" "$(range "$name")"
done
echo "  racefeed fresh / fair floor: $(ratio racefeed_fresh fair_floor)   kept / fair floor: $(ratio racefeed_kept fair_floor)"
echo "  fair floor / bare window: $(ratio fair_floor bare_window)"

if [ "$instructions" = yes ]; then
    # The count of the process started; a child it forks (such as a D-Bus autolaunch) has its own.
    count_of() {
        log="$work/callgrind.log"
        valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.%p" "$@" >/dev/null 2>"$log"
        pid=$(sed -n 's/^==\([0-9]*\)== Command:.*/\1/p' "$log" | head -n 1)
        sed -n "s/^==$pid== Collected : *\([0-9]*\).*/\1/p" "$log"
    }
    put_profile fresh
    fresh_count=$(count_of "$probe")
    put_profile kept
    kept_count=$(count_of "$probe")
    floor_count=$(count_of "$floor")
    bare_count=$(count_of "$bare")
    echo "instructions (callgrind):"
    echo "  racefeed_fresh   $fresh_count"
    echo "  racefeed_kept    $kept_count"
    echo "  fair_floor       $floor_count"
    echo "  bare_window      $bare_count"
    awk -v f="$fresh_count" -v k="$kept_count" -v b="$floor_count" \
        'BEGIN { printf "  racefeed fresh / fair floor: %.3f   kept / fair floor: %.3f\n", f / b, k / b }'
fi
