#!/usr/bin/env bash
# Start-up loop of the Windows build under Wine, run by hand (not a test): starts racefeed.exe
# STARTS times, one after another, on a temporary prefix and display (scripts/wine-session.sh)
# whose terminal profile names a download folder, while the machine is loaded: CPU_LOAD busy
# processes and DISK_LOAD processes that write and flush files without end. Each start is
# racefeed_win32_start --stall 20: the main window shows and is closed by its close box. A start
# whose window has not shown after 20 s has its threads stopped where they are, the stack of each
# written by winedbg to LOG_FOLDER/stalled-N.txt (every process's, and the windows, to
# stalled-N-all.txt), and is ended. Prints the starts, the windows shown, the hung starts and the
# other failures, and the median and slowest time to a window shown (each is in shown-ms.txt).
#   tools/stress/win32_start_loop.sh [BUILD_FOLDER] [STARTS] [LOG_FOLDER]
#   (defaults: build/windows, 300, BUILD_FOLDER/start-loop)
# Environment:
#   CPU_LOAD, DISK_LOAD   the load (defaults: half the processors, 1); each writing process
#                         writes and flushes 16 MB again and again
#   PROFILE=fresh|kept    fresh (default): RACEFEED.INI is removed before each start, as before the
#                         first start after an installation, so that the start-up writes every key;
#                         kept: the profile the last start left
#   STALL_SECONDS         the bound of a start (default 20)
#   PROGRAM               another racefeed.exe to start (a copy of an earlier build, say)
# Run it on a few processors only with taskset, e.g. taskset -c 0,1 tools/stress/win32_start_loop.sh.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-"$root/build/windows"}" && pwd)
starts=${2:-300}
logs=${3:-"$build/start-loop"}
cpu_load=${CPU_LOAD:-$(($(nproc) / 2))}
disk_load=${DISK_LOAD:-1}
profile=${PROFILE:-fresh}
stall=${STALL_SECONDS:-20}
cmake --build "$build" --target racefeed racefeed_win32_start racefeed_win32_desktop_keeper >/dev/null
program_file=$(realpath "${PROGRAM:-"$build/src/racefeed.exe"}")
mkdir -p "$logs"
logs=$(cd "$logs" && pwd)

cd "$root"
wine_session_name=racefeed-start-loop
wine_session_tools="$build/tools/dev"
. scripts/wine-session.sh
printf '[HideTerm]\r\nDOWNLOADPATH=C:\\DL\r\n' >"$WINEPREFIX/drive_c/windows/Hideterm.INI"
mkdir -p "$WINEPREFIX/drive_c/DL"

. tools/stress/machine_load.sh
end_loop() {
    machine_load_end
    wine_session_end
}
trap end_loop EXIT
trap 'exit 130' INT TERM
machine_load_start "$work" "$cpu_load" "$disk_load"

# The windows and every thread of every process of the session as winedbg sees them (the session
# turns the debugger off for crashes; here it is asked for) into FILE-all.txt, and the threads of
# the stalled process into FILE.txt, its frames in racefeed.exe with their functions and source
# lines.
dump_threads() { # WINDOWS_PROCESS_ID FILE
    local process file=$2 base
    process=$(printf '%04x' "$1")
    for command in "info wnd" "bt all"; do
        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" timeout 120 \
            wine "$WINEPREFIX/drive_c/windows/system32/winedbg.exe" --command "$command" 2>&1 || true
    done >"$file-all.txt"
    base=$(x86_64-w64-mingw32-objdump -p "$program_file" | awk '/^ImageBase/ {print $2}')
    awk -v process="in process $process " '/^Backtracing for thread/ {keep = index($0, process) > 0}
        /^Backtracing for thread/ && !keep {done_with_windows = 1} !done_with_windows || keep' \
        "$file-all.txt" | while IFS= read -r line; do
        printf '%s\n' "$line"
        if [[ $line =~ in\ racefeed\ \(\+0x([0-9a-f]+)\) ]]; then
            x86_64-w64-mingw32-addr2line -f -C -i -p -e "$program_file" \
                "$(printf '0x%x' $((0x$base + 0x${BASH_REMATCH[1]})))" | sed 's/^/        /'
        fi
    done >"$file.txt"
}

program=$(winepath -w "$program_file")
shown=0 hung=0 failed=0
began=$(date +%s)
: >"$logs/shown-ms.txt"
for start in $(seq "$starts"); do
    if [ "$profile" = fresh ]; then rm -f "$WINEPREFIX/drive_c/windows/RACEFEED.INI"; fi
    status=0
    # Into a file: a program left running holds whatever output it was handed, and a pipe would
    # wait for it.
    wine "$build/tools/bench/racefeed_win32_start.exe" --stall "$stall" "$program" >"$work/answer" 2>&1 || status=$?
    answer=$(cat "$work/answer")
    case $status in
    0)
        shown=$((shown + 1))
        head -1 <<<"$answer" >>"$logs/shown-ms.txt"
        ;;
    3)
        hung=$((hung + 1))
        process=$(sed -n 's/^stalled \([0-9]*\).*/\1/p' <<<"$answer")
        dump_threads "$process" "$logs/stalled-$start"
        wine_program taskkill /f /pid "$process" >/dev/null 2>&1 || true
        echo "start $start: no window after $stall s; its threads in $logs/stalled-$start.txt"
        ;;
    *)
        failed=$((failed + 1))
        echo "start $start failed: $answer"
        ;;
    esac
done
times=$(sort -n "$logs/shown-ms.txt" | awk '{t[NR] = $1} END {if (NR) printf "median %.0f ms, slowest %.0f ms", t[int((NR + 1) / 2)], t[NR]}')
echo "starts $starts   shown $shown   hung $hung   other failures $failed   (shown: ${times:-none};" \
    "$(($(date +%s) - began)) s in all;" \
    "profile $profile; load $cpu_load busy and $disk_load writing processes on $(nproc) processors;" \
    "$(wine --version))"
