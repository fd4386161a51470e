#!/usr/bin/env bash
# racefeed.exe on a Windows directory its user may not write (protected_windows_test.cpp says what
# each case shows). For each case, as root: asks the test program, run as the protected session's
# user, to make the case's profiles, lays them in that session's drive_c/windows as root's files
# (644), then runs the case there as that user. CTest runs it with the resource
# protected_wine_sessions of scripts/wine-session.sh.
# Usage: protected_windows_test.sh TEST_PROGRAM
set -euo pipefail
program=$1
support="$(cd "$(dirname "$0")/../support" && pwd)"
session=${CTEST_RESOURCE_GROUP_0_PROTECTED_WINE_SESSIONS#id:}
. "$RACEFEED_WINE_SESSIONS/${session%%,*}/environment"
windows="$WINEPREFIX/drive_c/windows"
laid="$(dirname "$WINEPREFIX")/tmp/laid"
in_session() { "$support/in_wine_session.sh" wine "$program" "$@"; }
remove_profiles() { find "$windows" -maxdepth 1 -type f \( -iname racefeed.ini -o -iname hideterm.ini \) -delete; }
trap remove_profiles EXIT

failed=0
for case in first-start:AFirstStartSaysItCannotMakeItsProfileAndEnds \
    reset:AStartThatCannotResetTheReservationsSaysSoAndShowsNoWindow \
    kept:ARefusedChoiceIsToldAndTheWindowShowsWhatTheFileHolds; do
    profiles=${case%%:*}
    name=${case#*:}
    rm -rf "$laid"
    in_session --lay "$profiles" "Z:${laid//\//\\}"
    remove_profiles
    for file in "$laid"/*.INI; do
        install -o root -g root -m 644 "$file" "$windows/"
    done
    in_session --gtest_filter="ProtectedWindows.$name" || failed=1
done
exit "$failed"
