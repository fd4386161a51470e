#!/usr/bin/env bash
# The course editor's OK benchmark (tools/bench/bench_editor_ok.h), run by hand (not a test): the OK that
# changes all eleven courses, from the click to the file holding the new codes and to the editor
# gone, beside one durable replace of the same file, the two taking turns; the median and 95th
# percentile of each. linux: the Qt windows on a private Xvfb; windows: the Win32 windows under Wine
# on a temporary prefix and display (scripts/wine-session.sh), as a Japanese system.
#   tools/bench/bench_editor_ok.sh linux|windows [BUILD_FOLDER] [ROUNDS]
#   (defaults: build/ci or build/windows, 30)
# Environment: CPU_LOAD, DISK_LOAD: the load of tools/stress/win32_start_loop.sh (busy processes, and
# processes that write and flush 16 MB files without end); none by default. Run it on a few
# processors with taskset, as that loop: taskset -c 13,14 env CPU_LOAD=2 DISK_LOAD=3 ...
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build_kind=${1:?linux or windows}
default_build=$([ "$build_kind" = windows ] && echo "$root/build/windows" || echo "$root/build/ci")
build=$(cd "${2:-"$default_build"}" && pwd)
rounds=${3:-30}
cd "$root"
. tools/stress/machine_load.sh

if [ "$build_kind" = windows ]; then
    cmake --build "$build" --target racefeed_win32_bench_editor_ok racefeed_win32_desktop_keeper >/dev/null
    wine_session_name=racefeed-editor-ok
    wine_session_tools="$build/tools/dev"
    . scripts/wine-session.sh
    trap 'machine_load_end; wine_session_end' EXIT
    export LC_ALL=ja_JP.UTF-8
    machine_load_start "$work" "${CPU_LOAD:-0}" "${DISK_LOAD:-0}"
    wine "$build/tools/bench/racefeed_win32_bench_editor_ok.exe" "$rounds"
else
    cmake --build "$build" --target racefeed_bench_editor_ok >/dev/null
    work=$(mktemp -d "${TMPDIR:-/tmp}/racefeed-editor-ok-XXXXXX")
    trap 'machine_load_end; rm -rf "$work"' EXIT
    machine_load_start "$work" "${CPU_LOAD:-0}" "${DISK_LOAD:-0}"
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" \
        "$build/tools/bench/racefeed_bench_editor_ok" "$rounds" 2>/dev/null
fi
