#!/bin/sh
# Makes a demo Wine prefix for trying RACEFEED without a real terminal installation:
#   tools/dev/make_demo_prefix.sh [FOLDER]      (default: build/demo-prefix)
# It holds the terminal's profile (download folder C:\DL, terminal folder C:\HTERM), a few
# download folders, the drive links c: and z:, and a stand-in HIDETERM.EXE that only records
# the arguments it was started with in drive_c/HTERM/started.log. An existing RACEFEED.INI is
# kept.
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
prefix=${1:-"$root/build/demo-prefix"}

mkdir -p "$prefix/drive_c/windows" "$prefix/drive_c/DL/HYO" "$prefix/drive_c/DL/競馬" \
    "$prefix/drive_c/HTERM" "$prefix/dosdevices"
ln -sfn ../drive_c "$prefix/dosdevices/c:"
ln -sfn / "$prefix/dosdevices/z:"

printf '[HideTerm]\r\nDOWNLOADPATH=C:\\DL\r\nExeDir=C:\\HTERM\r\n' >"$prefix/drive_c/windows/Hideterm.INI"

terminal="$prefix/drive_c/HTERM/HIDETERM.EXE"
cat >"$terminal" <<'STANDIN'
#!/bin/sh
# Stand-in for the terminal program: appends the arguments it was started with to started.log.
printf '%s\n' "$*" >>"$(dirname "$0")/started.log"
STANDIN
chmod 755 "$terminal"

echo "$prefix"
