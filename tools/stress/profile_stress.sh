#!/usr/bin/env bash
# The profile store beside other processes at full size (racefeed_profile_stress): on Linux, and
# under Wine the Windows cross build on a temporary prefix (scripts/wine-session.sh), gone again
# at the end. Prints the
# figures; the process tests check the same scenarios at a smaller size.
#   tools/stress/profile_stress.sh [linux|windows|both] [two|kernel32|looks|held|large|kills|rewriter]...
# The two-writer and kill figures take a flush per write: on a busy machine they take minutes.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
hosts=${1:-both}
[ $# -gt 0 ] && shift

if [ "$hosts" = linux ] || [ "$hosts" = both ]; then
    cmake --preset linux >/dev/null
    cmake --build --preset linux --target racefeed_profile_stress >/dev/null
    echo "== Linux"
    build/ci/tools/stress/racefeed_profile_stress "$@"
fi

if [ "$hosts" = windows ] || [ "$hosts" = both ]; then
    cmake --preset windows >/dev/null
    cmake --build --preset windows --target racefeed_profile_stress >/dev/null
    wine_session_name=racefeed-profile-stress
    . scripts/wine-session.sh
    echo "== Windows build under $(wine --version)"
    wine build/windows/tools/stress/racefeed_profile_stress.exe "$@"
fi
