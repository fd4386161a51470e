#!/usr/bin/env bash
# The program as a screen reader meets it: on a private Xvfb (Qt's bridge to the accessibility
# bus needs a real windowing platform; the offscreen one has none), under a private D-Bus
# session that starts the accessibility bus, its windows read by an AT-SPI client
# (read_tree.py, with pyatspi). Bounded in time; every process it started is ended.
#   tests/a11y/at_spi_test.sh RACEFEED_PROGRAM
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
program=$1
# Debian's Python, which has the AT-SPI bindings, whatever python3 comes first on PATH.
python=/usr/bin/python3
for tool in Xvfb dbus-run-session "$python"; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps.sh test" >&2; exit 1; }
done

if [ "${1:-}" != --inside ]; then
    work=$(mktemp -d)
    group=""
    cleanup() {
        if [ -n "$group" ]; then
            kill -TERM -- "-$group" 2>/dev/null || true
            for _ in $(seq 40); do kill -0 -- "-$group" 2>/dev/null || break; sleep 0.05; done
            kill -KILL -- "-$group" 2>/dev/null || true
        fi
        rm -rf "$work"
    }
    trap cleanup EXIT
    # timeout leads a process group of its own: the session bus, the accessibility bus and
    # registry it starts, Xvfb, the program and the client all stay in it.
    timeout --kill-after=5 90 dbus-run-session -- "$0" --inside "$program" "$work" &
    group=$!
    status=0
    wait "$group" || status=$?
    [ "$status" -eq 124 ] && echo "FAIL: timed out" >&2
    exit "$status"
fi

# Inside the private session bus.
program=$2
work=$3
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
WINEPREFIX=$("$root/tools/dev/make_demo_prefix.sh" "$work/prefix")
export WINEPREFIX

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"

# Under AddressSanitizer (scripts/sanitize.sh) strict string checks stay on, but not for the X
# keyboard library, which strndup()s atom names that end without a NUL, as strndup allows: the
# strict check reads past them looking for one.
if [ -n "${ASAN_OPTIONS:-}" ]; then export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"; fi
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" 2>"$work/program.log" &
racefeed=$!

status=0
"$python" "$here/read_tree.py" || status=$?
if ! kill -0 "$racefeed" 2>/dev/null; then
    echo "FAIL: the program ended before the test ended it" >&2
    status=1
fi
kill "$racefeed" "$xvfb" 2>/dev/null || true
wait "$racefeed" "$xvfb" 2>/dev/null || true
if [ "$status" -ne 0 ]; then
    echo "program output:" >&2
    cat "$work/program.log" >&2
fi
exit "$status"
