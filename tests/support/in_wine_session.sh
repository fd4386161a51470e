#!/bin/sh
# The Windows tests' emulator: runs a test program under Wine, in the Wine session that CTest
# gave the test (its resource wine_sessions, or protected_wine_sessions for the session whose
# Windows directory its user may not write, from the sessions of scripts/wine-session.sh), or,
# for a test that needs none, in the session of the environment; as the session's user where it
# has one of its own ($RACEFEED_WINE_AS).
# Usage: in_wine_session.sh WINE PROGRAM ARGUMENTS...
set -eu
wine=$1
shift
# CTest names the session as "id:<name>,slots:1".
session=${CTEST_RESOURCE_GROUP_0_WINE_SESSIONS:-${CTEST_RESOURCE_GROUP_0_PROTECTED_WINE_SESSIONS:-}}
RACEFEED_WINE_AS=
if [ -n "$session" ]; then
    session=${session#id:}
    . "$RACEFEED_WINE_SESSIONS/${session%%,*}/environment"
fi
# Now and then, on a busy machine, Wine fails to start a program at all: it hands the file to the
# shell through start.exe, whose ShellExecuteEx says "Internal error" (on either stream), and the
# program never runs: nothing but start.exe's two lines came out. Only that is tried again,
# twice; every other outcome is the test's.
# The output goes on to CTest as it comes, so that a test that hangs still shows how far it got.
output=$(mktemp "${TMPDIR:-/tmp}/racefeed-wine-test-XXXXXX")
errors=$(mktemp "${TMPDIR:-/tmp}/racefeed-wine-test-XXXXXX")
ended=$(mktemp "${TMPDIR:-/tmp}/racefeed-wine-test-XXXXXX")
trap 'rm -f "$output" "$errors" "$ended"' EXIT
not_started() {
    cat "$output" "$errors" | grep -q "ShellExecuteEx failed" &&
        ! grep -qv -e "^ShellExecuteEx failed" -e "^Application could not be started" -e '^\s*$' "$output"
}
for attempt in 1 2 3; do
    { $RACEFEED_WINE_AS "$wine" "$@" 2>"$errors" && echo 0 >"$ended" || echo $? >"$ended"; } | tee "$output"
    status=$(cat "$ended")
    if [ "$status" -ne 0 ] && [ "$attempt" -lt 3 ] && not_started; then
        echo "in_wine_session.sh: Wine did not start $1 (attempt $attempt): $(tr '\n' ' ' <"$errors")" >&2
        sleep 1
        continue
    fi
    break
done
cat "$errors" >&2
exit "$status"
