#!/bin/sh
# Start-up benchmark: process start to the main window shown, for racefeed_startup_probe (the
# program's own composition, ended once its main window is exposed) beside racefeed_bare_window
# (an empty Qt main window ended the same way). Prints the means and the ratio, and for
# reference the bare window with one line of text, which pays the font set-up any window with
# text pays.
#   tools/bench_startup.sh [--instructions] [BUILD_FOLDER] [RUNS]     (defaults: build, 40)
# Uses the display in $DISPLAY, else a private Xvfb if installed, else the offscreen platform;
# hyperfine when installed, else a timed loop. With --instructions it also counts each probe's
# instructions under valgrind's callgrind (the started process only), which unlike the times
# repeat from run to run on a busy machine.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
instructions=no
if [ "${1:-}" = "--instructions" ]; then
    instructions=yes
    shift
    if ! command -v valgrind >/dev/null 2>&1; then
        echo "--instructions needs valgrind" >&2
        exit 1
    fi
fi
build=${1:-"$root/build"}
runs=${2:-40}

cmake --build "$build" --target racefeed_startup_probe racefeed_bare_window >/dev/null
probe="$build/tools/racefeed_startup_probe"
bare="$build/tools/racefeed_bare_window"

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

WINEPREFIX=$("$root/tools/make_demo_prefix.sh" "$work/prefix")
export WINEPREFIX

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

# The first start writes RACEFEED.INI; the measured ones find it in place.
"$probe" >/dev/null 2>&1

if command -v hyperfine >/dev/null 2>&1; then
    hyperfine -N --warmup 5 --runs "$runs" --export-csv "$work/result.csv" \
        --command-name racefeed "$probe" --command-name bare_window "$bare" \
        --command-name bare_window_text "$bare --text" >&2
    mean_of() { awk -F, -v name="$1" '$1 == name { printf "%.2f", $2 * 1000 }' "$work/result.csv"; }
    probe_ms=$(mean_of racefeed)
    bare_ms=$(mean_of bare_window)
    text_ms=$(mean_of bare_window_text)
else
    mean_ms() {
        total=0
        i=0
        while [ $i -lt "$runs" ]; do
            start=$(date +%s%N)
            "$@" >/dev/null 2>&1
            end=$(date +%s%N)
            total=$((total + end - start))
            i=$((i + 1))
        done
        awk -v t="$total" -v n="$runs" 'BEGIN { printf "%.2f", t / n / 1e6 }'
    }
    "$bare" >/dev/null 2>&1
    probe_ms=$(mean_ms "$probe")
    bare_ms=$(mean_ms "$bare")
    text_ms=$(mean_ms "$bare" --text)
fi

echo "start-up to main window shown ($where, $runs runs):"
echo "  racefeed     $probe_ms ms"
echo "  bare window  $bare_ms ms"
awk -v p="$probe_ms" -v b="$bare_ms" 'BEGIN { printf "  ratio        %.3f (target 1.1 or less)\n", p / b }'
echo "  for reference, bare window with one line of text: $text_ms ms"
awk -v p="$probe_ms" -v t="$text_ms" 'BEGIN { printf "  ratio to it   %.3f\n", p / t }'

if [ "$instructions" = yes ]; then
    # The count of the process started; a child it forks (such as a D-Bus autolaunch) has its own.
    count_of() {
        log="$work/callgrind.log"
        valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.%p" "$@" >/dev/null 2>"$log"
        pid=$(sed -n 's/^==\([0-9]*\)== Command:.*/\1/p' "$log" | head -n 1)
        sed -n "s/^==$pid== Collected : *\([0-9]*\).*/\1/p" "$log"
    }
    probe_count=$(count_of "$probe")
    bare_count=$(count_of "$bare")
    text_count=$(count_of "$bare" --text)
    echo "instructions (callgrind):"
    echo "  racefeed     $probe_count"
    echo "  bare window  $bare_count"
    awk -v p="$probe_count" -v b="$bare_count" 'BEGIN { printf "  ratio        %.3f\n", p / b }'
    echo "  bare window with one line of text: $text_count"
    awk -v p="$probe_count" -v t="$text_count" 'BEGIN { printf "  ratio to it   %.3f\n", p / t }'
fi
