#!/usr/bin/env bash
# Builds RACEFEED and starts it in the Wine prefix the program itself finds (WINEPREFIX, or the
# user's prefix that holds the terminal's profile: racefeed_wine_prefix asks the program's own
# search). When it would find no terminal, it first makes a demo prefix in build/demo-prefix
# (tools/dev/make_demo_prefix.sh) and names that in WINEPREFIX.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRACEFEED_TESTS=OFF >/dev/null
cmake --build build --target racefeed racefeed_wine_prefix

if ! prefix=$(build/tools/dev/racefeed_wine_prefix); then
    WINEPREFIX=$(tools/dev/make_demo_prefix.sh "$PWD/build/demo-prefix")
    export WINEPREFIX
    echo "The program finds no terminal profile (Hideterm.INI); it would use $prefix."
    echo "Demo prefix: $WINEPREFIX (the stand-in terminal writes drive_c/HTERM/started.log)"
fi
exec build/src/racefeed
