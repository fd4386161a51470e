#!/usr/bin/env bash
# Cross-builds RACEFEED, its tests and its packages for 64-bit and for 32-bit Windows (mingw-w64,
# everything linked statically) and runs both suites under Wine on temporary prefixes with private
# X servers for the windows (scripts/wine-session.sh), all gone again at the end; then renders
# every window to PNG in build/windows/snapshots, and installs each installer and starts the
# installed program.
# The 32-bit programs run on Wine's 32-bit side of the same 64-bit prefixes, as on 64-bit Windows.
# Usage: scripts/windows-test.sh [ctest options...]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh windows
jobs=${JOBS:-$(nproc)}

# The preset, its build folder and the toolchain's prefix of each architecture.
builds=("windows build/windows x86_64-w64-mingw32" "windows-x86 build/windows-x86 i686-w64-mingw32")
for build in "${builds[@]}"; do
    read -r preset folder target <<<"$build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    cmake --build --preset "$preset" --target packages >/dev/null
    # The zip holds the console companion and the Task Scheduler task file beside the program.
    zip_names=$(python3 -m zipfile -l "$folder"/packages/racefeed-*-windows-*.zip)
    for name in racefeed.exe racefeed.com racefeed-task.xml; do
        grep -q "/$name " <<<"$zip_names" || { echo "the zip of $folder lacks $name" >&2; exit 1; }
    done

    # One file each: only the system's own DLLs, none of the toolchain's (libstdc++, libgcc, winpthread).
    for program in "$folder"/src/racefeed.exe "$folder"/src/racefeed.com "$folder"/tests/bin/*.exe; do
        dlls=$("$target-objdump" -p "$program" | awk '/DLL Name:/ {print $3}')
        if grep -qi '^lib' <<<"$dlls"; then
            echo "$program needs DLLs of the toolchain:" $dlls >&2
            exit 1
        fi
    done
    echo "-- $folder/src/racefeed.exe imports:" $("$target-objdump" -p "$folder/src/racefeed.exe" |
        awk '/DLL Name:/ {print $3}')
done

# Tests that need a whole Windows system take one session each: as many as CTest runs at once.
wine_session_name=racefeed-windows-suite
wine_session_tools=build/windows/tools
wine_session_count=$((jobs < 4 ? jobs : 4))
wine_session_resources=build/wine-sessions.json
# And one whose Windows directory its user may not write, as on Windows 10 and 11.
wine_session_protected=1
. scripts/wine-session.sh
echo "-- x64 suite"
ctest --preset windows -j "$jobs" "$@"
echo "-- x86 suite, under Wine's 32-bit side"
ctest --preset windows-x86 -j "$jobs" "$@"

# Every window as the Japanese system shows it (menus in its UI font).
rm -rf build/windows/snapshots
LC_ALL=ja_JP.UTF-8 wine build/windows/tools/racefeed_win32_snapshots.exe "$(winepath -w build/windows/snapshots)"

# Each installer on the first session's prefix, one after the other: the program's file where its
# architecture's programs go, the Start-menu shortcut, the entry in the installed programs (in
# the registry view of the package's architecture: Wine's reg is the 32-bit one where Wine's
# 32-bit side is installed, and reads the 32-bit view unless told), then the installed program
# with a terminal profile, as on a user's machine: its main window shows, is closed by its close
# box, and the program ends with status 0. Then it is removed again.
printf '[HideTerm]\r\nDOWNLOADPATH=C:\\DL\r\n' >"$WINEPREFIX/drive_c/windows/Hideterm.INI"
mkdir -p "$WINEPREFIX/drive_c/DL"
installers=("build/windows x64 /reg:64 Program Files" "build/windows-x86 x86 /reg:32 Program Files (x86)")
for installer in "${installers[@]}"; do
    read -r folder architecture view program_files <<<"$installer"
    echo "-- installer, $architecture"
    msi=$(ls "$folder"/packages/racefeed-*-windows-"$architecture".msi)
    wine_program msiexec /i "$(winepath -w "$msi")" /qn
    installed="$WINEPREFIX/drive_c/$program_files/RACEFEED/racefeed.exe"
    test -f "$installed"
    # Its console companion beside it answers; the task file is there too.
    wine "${installed%.exe}.com" --version | grep '^racefeed ' >/dev/null
    test -f "$(dirname "$installed")/racefeed-task.xml"
    find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/RACEFEED.lnk' | grep . >/dev/null # Wine puts it in the user's menu
    wine_program reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s "$view" |
        grep 'DisplayName.*RACEFEED' >/dev/null
    wine "$folder/tools/racefeed_win32_start.exe" "C:\\$program_files\\RACEFEED\\racefeed.exe"
    wine_program msiexec /x "$(winepath -w "$msi")" /qn
    test ! -e "$installed" && test ! -e "${installed%.exe}.com" && test ! -e "$(dirname "$installed")/racefeed-task.xml"
    echo "installed, started, ended and removed: $(basename "$msi")"
done
