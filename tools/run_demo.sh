#!/bin/sh
# Builds RACEFEED if needed and starts it. With WINEPREFIX unset and no terminal profile in
# ~/.wine or in a prefix of Bottles or PlayOnLinux (where the program looks), it first makes a
# demo prefix under build/ (tools/make_demo_prefix.sh) and runs against that; otherwise the
# program finds the user's own prefix.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"

if [ ! -f "$build/CMakeCache.txt" ]; then
    if command -v ninja >/dev/null 2>&1; then
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
    else
        cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
    fi
fi
cmake --build "$build" --target racefeed

if [ -z "${WINEPREFIX:-}" ]; then
    found=$(find "$HOME/.wine" "$HOME/.local/share/bottles/bottles" \
        "$HOME/.var/app/com.usebottles.bottles/data/bottles/bottles" "$HOME/.PlayOnLinux/wineprefix" \
        -maxdepth 4 -ipath '*/drive_c/windows/hideterm.ini' 2>/dev/null | head -n 1)
    if [ -z "$found" ]; then
        WINEPREFIX=$("$root/tools/make_demo_prefix.sh" "$build/demo-prefix")
        export WINEPREFIX
        echo "demo prefix: $WINEPREFIX (the stand-in terminal writes drive_c/HTERM/started.log)"
    fi
fi

exec "$build/src/racefeed"
