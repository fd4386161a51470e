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
wine_session_tools=build/windows/tools/dev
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
LC_ALL=ja_JP.UTF-8 wine build/windows/tools/snapshots/racefeed_win32_snapshots.exe "$(winepath -w build/windows/snapshots)"

# The installers on the first session's prefix, as a user meets them: each one installed where
# its architecture's programs go, with the Start-menu shortcut, the entry in the installed
# programs (in the registry view of the package's architecture: Wine's reg is the 32-bit one
# where Wine's 32-bit side is installed, and reads the 32-bit view unless told) and its folder on
# the system PATH; the installed program with a terminal profile, as on a user's machine: its
# main window shows, is closed by its close box, and the program ends with status 0. Installing
# the other architecture's package replaces the first (both ways), removing it leaves nothing,
# and a Windows older than 7 SP1 is refused.
printf '[HideTerm]\r\nDOWNLOADPATH=C:\\DL\r\n' >"$WINEPREFIX/drive_c/windows/Hideterm.INI"
mkdir -p "$WINEPREFIX/drive_c/DL"
declare -A build_of=([x64]=build/windows [x86]=build/windows-x86)
declare -A view_of=([x64]=/reg:64 [x86]=/reg:32)
declare -A program_files_of=([x64]="Program Files" [x86]="Program Files (x86)")
installer_of() { ls "${build_of[$1]}"/packages/racefeed-*-windows-"$1".msi; }
system_path() {
    wine_program reg query 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v PATH
}
# Exactly the package of architecture $1 (or none) is installed: its files (the programs and the
# task file), its entry, its folder on the PATH and the shortcut to its program, and nothing of the
# other.
expect_installed() {
    local installed=$1 architecture folder entries shortcut path
    path=$(system_path)
    for architecture in x64 x86; do
        folder="$WINEPREFIX/drive_c/${program_files_of[$architecture]}/RACEFEED"
        entries=$(wine_program reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s \
            "${view_of[$architecture]}" | grep -c 'DisplayName.*RACEFEED' || true)
        if [ "$architecture" = "$installed" ]; then
            test -f "$folder/racefeed.exe" && test -f "$folder/racefeed.com" &&
                test -f "$folder/racefeed-task.xml" && [ "$entries" = 1 ] &&
                grep -qF "C:\\${program_files_of[$architecture]}\\RACEFEED\\" <<<"$path" ||
                { echo "the $architecture package is not wholly installed" >&2; return 1; }
        else
            test ! -e "$folder/racefeed.exe" && test ! -e "$folder/racefeed.com" &&
                test ! -e "$folder/racefeed-task.xml" && [ "$entries" = 0 ] &&
                ! grep -qF "C:\\${program_files_of[$architecture]}\\RACEFEED\\" <<<"$path" ||
                { echo "the $architecture package is left installed" >&2; return 1; }
        fi
    done
    shortcut=$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/RACEFEED.lnk') # Wine puts it in the user's menu
    if [ "$installed" = none ]; then
        [ -z "$shortcut" ] || { echo "the Start-menu shortcut is left" >&2; return 1; }
    else
        grep -qaF "C:\\${program_files_of[$installed]}\\RACEFEED\\racefeed.exe" "$shortcut" ||
            { echo "the Start-menu shortcut does not start the $installed program" >&2; return 1; }
    fi
}
install_package() {
    echo "-- installer, $1"
    wine_program msiexec /i "$(winepath -w "$(installer_of "$1")")" /qn
    expect_installed "$1"
    # Its console companion beside it answers.
    wine "$WINEPREFIX/drive_c/${program_files_of[$1]}/RACEFEED/racefeed.com" --version | grep '^racefeed ' >/dev/null
    wine "${build_of[$1]}/tools/bench/racefeed_win32_start.exe" "C:\\${program_files_of[$1]}\\RACEFEED\\racefeed.exe"
}
install_package x64
# A console finds racefeed through the PATH. (Only here: Wine's msiexec leaves the separator of a
# part of the PATH it takes off, and Wine's cmd stops at an empty part.)
wine_program cmd /c 'cd /d C:\ && racefeed --version > C:\racefeed-version.txt'
grep '^racefeed ' "$WINEPREFIX/drive_c/racefeed-version.txt" >/dev/null
rm "$WINEPREFIX/drive_c/racefeed-version.txt"
install_package x86
install_package x64
wine_program msiexec /x "$(winepath -w "$(installer_of x64)")" /qn
expect_installed none
echo "installed, started, replaced by the other architecture's, and removed: $(basename "$(installer_of x64)") and $(basename "$(installer_of x86)")"
# Windows Vista, as msiexec is told: the installer refuses it (1603, which Wine's exit status
# keeps the low byte of) and installs nothing.
wine_program reg add 'HKCU\Software\Wine\AppDefaults\msiexec.exe' /v Version /d vista /f >/dev/null
status=0
wine_program msiexec /i "$(winepath -w "$(installer_of x64)")" /qn || status=$?
wine_program reg delete 'HKCU\Software\Wine\AppDefaults\msiexec.exe' /f >/dev/null
[ "$status" = $((1603 % 256)) ] || { echo "the installer did not refuse Windows Vista ($status)" >&2; exit 1; }
expect_installed none
echo "refused on Windows Vista: $(basename "$(installer_of x64)")"
