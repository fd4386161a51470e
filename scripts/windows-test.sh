#!/usr/bin/env bash
# Cross-builds RACEFEED, its tests and its packages for Windows (mingw-w64, everything linked
# statically) and runs the tests under Wine on a temporary prefix and a private X server for the
# windows (scripts/wine-session.sh), both gone again at the end; then renders every window to PNG
# in build/windows/snapshots, and installs the installer there and starts the installed program.
# Usage: scripts/windows-test.sh [ctest options...]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh windows
jobs=${JOBS:-$(nproc)}

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
cmake --build --preset windows --target packages >/dev/null

# One file each: only the system's own DLLs, none of the toolchain's (libstdc++, libgcc, winpthread).
for program in build/windows/src/racefeed.exe build/windows/tests/bin/*.exe; do
    dlls=$(x86_64-w64-mingw32-objdump -p "$program" | awk '/DLL Name:/ {print $3}')
    if grep -qi '^lib' <<<"$dlls"; then
        echo "$program needs DLLs of the toolchain:" $dlls >&2
        exit 1
    fi
done
echo "-- racefeed.exe imports:" $(x86_64-w64-mingw32-objdump -p build/windows/src/racefeed.exe |
    awk '/DLL Name:/ {print $3}')

wine_session_name=racefeed-windows-suite
wine_session_tools=build/windows/tools
. scripts/wine-session.sh
ctest --preset windows -j "$jobs" "$@"

# Every window as the Japanese system shows it (menus in its UI font).
rm -rf build/windows/snapshots
LC_ALL=ja_JP.UTF-8 wine build/windows/tools/racefeed_win32_snapshots.exe "$(winepath -w build/windows/snapshots)"

echo "-- installer"
msi=$(ls build/windows/packages/racefeed-*-windows-x64.msi)
wine_program msiexec /i "$(winepath -w "$msi")" /qn
installed="$WINEPREFIX/drive_c/Program Files/RACEFEED/racefeed.exe"
test -f "$installed"
find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/RACEFEED.lnk' | grep . >/dev/null # Wine puts it in the user's menu
# The entry in the installed programs, in the registry view of the package's own architecture
# (Wine's reg is the 32-bit one where Wine's 32-bit half is installed, and reads the 32-bit view).
wine_program reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s /reg:64 |
    grep 'DisplayName.*RACEFEED' >/dev/null
# The installed program with a terminal profile, as on a user's machine: its main window shows,
# is closed by its close box, and the program ends with status 0.
printf '[HideTerm]\r\nDOWNLOADPATH=C:\\DL\r\n' >"$WINEPREFIX/drive_c/windows/Hideterm.INI"
mkdir -p "$WINEPREFIX/drive_c/DL"
wine build/windows/tools/racefeed_win32_start.exe 'C:\Program Files\RACEFEED\racefeed.exe'
wine_program msiexec /x "$(winepath -w "$msi")" /qn
test ! -e "$installed"
echo "installed, started, ended and removed: $(basename "$msi")"
