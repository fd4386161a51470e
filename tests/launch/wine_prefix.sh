#!/bin/sh
# The Wine prefix the launch tests under Wine share, made once per test run and removed after.
# Usage: wine_prefix.sh create|remove <folder>
# HOME points into the folder too, and no menu entries are made, so nothing of the user's own
# Wine set-up or home is touched; the .NET and HTML runtimes are not offered for installation.
set -eu
folder=$2
export WINEPREFIX="$folder/prefix" HOME="$folder/home" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
case $1 in
create)
    if [ -d "$folder" ]; then
        wineserver -k 2>/dev/null || true
        rm -rf "$folder"
    fi
    mkdir -p "$HOME"
    wineboot -i
    ;;
remove)
    wineserver -k 2>/dev/null || true
    rm -rf "$folder"
    ;;
*)
    echo "usage: $0 create|remove <folder>" >&2
    exit 2
    ;;
esac
