# Sourced by the scripts that run Windows programs under Wine (scripts/windows-test.sh,
# tools/bench_win32_startup.sh): a temporary Wine prefix and a private X server for the windows,
# both gone again when the calling script exits. Sets WINEPREFIX, DISPLAY and $work (a
# temporary folder of the session's own, named after $wine_session_name when the caller sets it),
# and gives wine_program NAME ARGUMENTS... for Wine's own programs (reg, msiexec).
# A caller that has built the Windows tools names their folder in $wine_session_tools: the
# session then keeps its desktop open from one program to the next.

work=$(mktemp -d "${TMPDIR:-/tmp}/${wine_session_name:-racefeed-wine}-XXXXXX")
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
# No Mono or Gecko installer, no menu entries or file associations, and no debugger: a program
# that crashes ends at once, as a failure, instead of waiting in a debugger nobody reads.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
# Whatever Wine still writes for the desktop stays in the temporary folder too.
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
# The C locale gives Wine the ANSI code page 1252, so that a conversion that took the process's
# code page for 932 would show; a test that needs 932 as the ANSI code page sets LC_ALL=ja_JP.UTF-8.
export LC_ALL=C.UTF-8
xvfb_pid=""
wine_session_end() {
    wineserver -k 2>/dev/null || true
    # The prefix goes once its server has ended.
    wineserver -w 2>/dev/null || true
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap wine_session_end EXIT

# The windows show on a display of the session's own, at 96 dpi.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
export DISPLAY=":$(cat "$work/display")"

# The prefix's server stays up for the whole session, so that each program starts quickly.
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot -i
# Wine's own programs are started by their file: `wine NAME` hands NAME to the shell's
# ShellExecuteEx (through start.exe), which now and then fails on a busy machine ("Internal error").
wine_program() {
    local name=$1
    shift
    wine "$WINEPREFIX/drive_c/windows/system32/$name.exe" "$@"
}
# Wine draws the windows' frames itself (there is no window manager), and no sound device is
# looked for when a message box beeps.
wine_program reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null
wine_program reg add 'HKCU\Software\Wine\Drivers' /v Audio /t REG_SZ /d '' /f >/dev/null
# The glyphs of the title bar's buttons: this Wine does not find its own fonts' folder.
cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
# Wine closes the desktop a moment after the last program on it has ended, and a new one takes
# seconds to come up: one program that waits for the whole session keeps it.
if [ -n "${wine_session_tools:-}" ]; then
    wine "$wine_session_tools/racefeed_win32_desktop_keeper.exe" >/dev/null 2>&1 &
fi
