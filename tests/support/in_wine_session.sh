#!/bin/sh
# The Windows tests' emulator: runs a test program under Wine, in the Wine session that CTest
# gave the test (its resource wine_sessions, from the sessions of scripts/wine-session.sh), or,
# for a test that needs none, in the session of the environment.
# Usage: in_wine_session.sh WINE PROGRAM ARGUMENTS...
set -eu
wine=$1
shift
# CTest names the session as "id:<n>,slots:1".
if [ -n "${CTEST_RESOURCE_GROUP_0_WINE_SESSIONS:-}" ]; then
    session=${CTEST_RESOURCE_GROUP_0_WINE_SESSIONS#id:}
    . "$RACEFEED_WINE_SESSIONS/${session%%,*}/environment"
fi
exec "$wine" "$@"
