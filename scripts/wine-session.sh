# Sourced by the scripts that run Windows programs under Wine (scripts/windows-test.sh,
# tools/bench/bench_win32_startup.sh): a temporary Wine prefix and a private X server for the windows,
# both gone again when the calling script exits. Sets WINEPREFIX, DISPLAY and $work (a
# temporary folder of the session's own, named after $wine_session_name when the caller sets it),
# and gives wine_program NAME ARGUMENTS... for Wine's own programs (reg, msiexec).
# A caller that has built the Windows tools names the folder of their desktop keeper
# (tools/dev) in $wine_session_tools: the
# session then keeps its desktop open from one program to the next.
# A caller that sets $wine_session_count to more than 1 gets that many sessions, each a prefix,
# a wineserver, a desktop and an X server of its own (the first is the one of WINEPREFIX and
# DISPLAY), for test programs that need a whole Windows system to themselves: CTest hands each
# of them one session, as its resource wine_sessions (in the resource file
# $wine_session_resources, which the caller may name), and tests/support/in_wine_session.sh runs
# the program in that session.
# A caller that sets $wine_session_protected to 1 gets one session more, named "protected": a
# Windows as its users have it, whose Windows directory they may not write. Its programs run as
# a throwaway system user (racefeed-wine, made when missing and removed at the end when this
# script made it) over a prefix of that user's own, whose drive_c/windows and the INI files in it
# are root's (755 and 644), as Windows keeps its Windows directory from a standard user. CTest
# hands it out as the resource protected_wine_sessions; in_wine_session.sh runs a test program
# there as that user, and so does wine_as_protected_user for a script. Root (the caller) lays the
# files a case needs in its drive_c/windows; the session's environment names that user in
# $RACEFEED_WINE_USER, and in $RACEFEED_WINE_AS the command that runs a program as that user.

work=$(mktemp -d "${TMPDIR:-/tmp}/${wine_session_name:-racefeed-wine}-XXXXXX")
wine_session_count=${wine_session_count:-1}
wine_session_protected=${wine_session_protected:-0}
wine_session_user=racefeed-wine
wine_session_made_user=0
export RACEFEED_WINE_SESSIONS="$work/sessions"
wine_session_resources=${wine_session_resources:-$work/sessions.json}
export WINEDEBUG=-all
# No Mono or Gecko installer, no menu entries or file associations, and no debugger: a program
# that crashes ends at once, as a failure, instead of waiting in a debugger nobody reads.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
# Whatever Wine still writes for the desktop stays in the temporary folder too.
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
# The C locale gives Wine the ANSI code page 1252, so that a conversion that took the process's
# code page for 932 would show; a test that needs 932 as the ANSI code page sets LC_ALL=ja_JP.UTF-8.
export LC_ALL=C.UTF-8
xvfb_pids=()
wine_session_end() {
    local session
    for session in "$RACEFEED_WINE_SESSIONS"/*/; do
        [ -d "$session/prefix" ] || continue
        # Each server as the user it runs as; the prefix goes once its server has ended.
        (
            RACEFEED_WINE_AS=
            . "$session/environment"
            $RACEFEED_WINE_AS wineserver -k 2>/dev/null || true
            $RACEFEED_WINE_AS wineserver -w 2>/dev/null || true
        )
    done
    if [ ${#xvfb_pids[@]} -gt 0 ]; then kill "${xvfb_pids[@]}" 2>/dev/null || true; fi
    rm -rf "$work"
    rm -f "$wine_session_resources"
    if [ "$wine_session_made_user" = 1 ]; then userdel "$wine_session_user" 2>/dev/null || true; fi
}
trap wine_session_end EXIT

# Wine's own programs are started by their file: `wine NAME` hands NAME to the shell's
# ShellExecuteEx (through start.exe), which now and then fails on a busy machine ("Internal error").
wine_program() {
    local name=$1
    shift
    wine "$WINEPREFIX/drive_c/windows/system32/$name.exe" "$@"
}

# Session <number>'s folder: its prefix, the number of its display, and its environment for
# in_wine_session.sh. The windows show on an X server of the session's own, at 96 dpi.
wine_session_open() {
    local folder="$RACEFEED_WINE_SESSIONS/$1"
    mkdir -p "$folder"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$folder/display" >/dev/null 2>&1 &
    xvfb_pids+=($!)
    for _ in $(seq 100); do
        [ -s "$folder/display" ] && break
        sleep 0.1
    done
    printf 'export WINEPREFIX=%q DISPLAY=:%s\n' "$folder/prefix" "$(cat "$folder/display")" >"$folder/environment"
}

# The first prefix, made by Wine; the others are copies of it once its server has saved it.
wine_session_open 0
. "$RACEFEED_WINE_SESSIONS/0/environment"
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot -i
# Wine draws the windows' frames itself (there is no window manager), and no sound device is
# looked for when a message box beeps.
wine_program reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null
wine_program reg add 'HKCU\Software\Wine\Drivers' /v Audio /t REG_SZ /d '' /f >/dev/null
# The glyphs of the title bar's buttons: this Wine does not find its own fonts' folder.
cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
if [ "$wine_session_count" -gt 1 ] || [ "$wine_session_protected" = 1 ]; then
    wineserver -k
    wineserver -w
    for ((session = 1; session < wine_session_count; session++)); do
        wine_session_open "$session"
        cp -a "$WINEPREFIX" "$RACEFEED_WINE_SESSIONS/$session/prefix"
    done
fi

# The protected session: a copy of the first prefix given to its user (Wine runs a prefix only
# for the user who owns it), without the note of the first server's folder, which is root's.
if [ "$wine_session_protected" = 1 ]; then
    if ! id -u "$wine_session_user" >/dev/null 2>&1; then
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$wine_session_user"
        wine_session_made_user=1
    fi
    protected="$RACEFEED_WINE_SESSIONS/protected"
    wine_session_open protected
    cp -a "$WINEPREFIX" "$protected/prefix"
    rm -f "$protected/prefix/wineserver"
    mkdir -p "$protected/home" "$protected/tmp"
    chown -R "$wine_session_user:" "$protected/prefix" "$protected/home" "$protected/tmp"
    chown root:root "$protected/prefix/drive_c/windows"
    chmod 755 "$protected/prefix/drive_c/windows"
    find "$protected/prefix/drive_c/windows" -maxdepth 1 -type f -iname '*.ini' \
        -exec chown root:root {} + -exec chmod 644 {} +
    # The user passes through the session folders to its own, and reads nothing else of them.
    chmod 711 "$work" "$RACEFEED_WINE_SESSIONS"
    printf 'export RACEFEED_WINE_USER=%q\n' "$wine_session_user" >>"$protected/environment"
    printf 'export RACEFEED_WINE_AS=%q\n' "setpriv --reuid=$wine_session_user --regid=$wine_session_user \
--init-groups env HOME=$protected/home TMPDIR=$protected/tmp XDG_DATA_HOME=$protected/home/data \
XDG_CONFIG_HOME=$protected/home/config XDG_CACHE_HOME=$protected/home/cache" >>"$protected/environment"
fi
# A script's program in the protected session, as its user.
wine_as_protected_user() {
    (
        . "$RACEFEED_WINE_SESSIONS/protected/environment"
        $RACEFEED_WINE_AS wine "$@"
    )
}

printf '{"version": {"major": 1, "minor": 0}, "local": [{"wine_sessions": [' >"$wine_session_resources"
for ((session = 0; session < wine_session_count; session++)); do
    [ "$session" -eq 0 ] || printf ', ' >>"$wine_session_resources"
    printf '{"id": "%d", "slots": 1}' "$session" >>"$wine_session_resources"
done
printf ']' >>"$wine_session_resources"
if [ "$wine_session_protected" = 1 ]; then
    printf ', "protected_wine_sessions": [{"id": "protected", "slots": 1}]' >>"$wine_session_resources"
fi
printf '}]}\n' >>"$wine_session_resources"

# Each prefix's server stays up for the whole session, so that each program starts quickly
# (the first one's is still up unless it was stopped to copy its prefix). A new server's first
# program starts the prefix's services, which keep its output open: wineboot, writing nowhere,
# starts them, so that no test program's output stays open after it has ended.
# Wine closes the desktop a moment after the last program on it has ended, and a new one takes
# seconds to come up: one program that waits for the whole session keeps it.
sessions=()
for ((session = 0; session < wine_session_count; session++)); do sessions+=("$session"); done
[ "$wine_session_protected" = 1 ] && sessions+=(protected)
for session in "${sessions[@]}"; do
    (
        RACEFEED_WINE_AS=
        . "$RACEFEED_WINE_SESSIONS/$session/environment"
        if [ "$wine_session_count" -gt 1 ] || [ "$wine_session_protected" = 1 ]; then
            $RACEFEED_WINE_AS wineserver -p
            $RACEFEED_WINE_AS wine "$WINEPREFIX/drive_c/windows/system32/wineboot.exe" >/dev/null 2>&1
        fi
        if [ -n "${wine_session_tools:-}" ]; then
            $RACEFEED_WINE_AS wine "$wine_session_tools/racefeed_win32_desktop_keeper.exe" >/dev/null 2>&1 &
        fi
    )
done
