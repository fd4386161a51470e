#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Usage: scripts/install-deps.sh [run|package|test|windows]
#   run      building and running the program, with racefeed-start.exe (the mingw-w64 cross
#            compiler), which hands the terminal its exact command line under Wine
#   package  also building its Debian package (dpkg-shlibdeps and dpkg-buildflags, and file,
#            which CPack uses)
#   test     also every check of scripts/test.sh: the test suite, fuzzing, the validators of the
#            metainfo file, the desktop entry and the manual page, the package (lintian) and the
#            accessibility test; Wine with its 32-bit side for the launch tests under Wine, as
#            the README has a user install it
#   windows  the mingw-w64 cross compilers for 64-bit and 32-bit Windows, GoogleTest's sources,
#            Wine with its 32-bit side (wine32, from Debian's i386 architecture, which it adds)
#            and the ja_JP.UTF-8 locale (a test run under it has code page 932 as its ANSI code
#            page); for the windows, the icon's drawing (rsvg-convert, Python), Wine's own fonts
#            and a Japanese font, a private X server; for the installer, wixl and msibuild (msitools)
set -euo pipefail

group=${1:-run}
# racefeed-start.exe is part of the program: the configure fails without its cross compiler.
linux=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-svg-dev libgl-dev fonts-ipafont-gothic
    g++-mingw-w64-x86-64-posix)
package=(dpkg-dev file)
case "$group" in
run) packages=("${linux[@]}") ;;
package) packages=("${linux[@]}" "${package[@]}") ;;
test)
    packages=("${linux[@]}" googletest libgtest-dev libgmock-dev clang-14 libclang-rt-14-dev clang-format-14 git)
    packages+=(appstream desktop-file-utils man-db groff-base lintian "${package[@]}")
    # The accessibility test: a private X server and D-Bus session, the accessibility bus and a client.
    packages+=(xvfb dbus at-spi2-core python3-pyatspi)
    # The Linux build tests racefeed-start.exe under the real Wine, with a 32-bit stand-in
    # terminal (the terminal is a 32-bit program): Wine's 32-bit side from the i386 architecture.
    packages+=(g++-mingw-w64-i686-posix wine64 wine wine32:i386)
    ;;
windows)
    packages=(cmake ninja-build g++-mingw-w64-x86-64 g++-mingw-w64-i686-posix googletest wine64 wine wine32:i386 locales)
    packages+=(librsvg2-bin python3 fonts-wine fonts-ipafont-gothic xvfb xauth wixl msitools)
    ;;
*)
    echo "usage: $0 [run|package|test|windows]" >&2
    exit 2
    ;;
esac

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# wine32 comes from the i386 architecture, which apt then reads too.
if { [ "$group" = windows ] || [ "$group" = test ]; } && ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "Adding the i386 architecture for wine32"
    "${sudo[@]}" dpkg --add-architecture i386
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ "$group" = windows ] && ! locale -a 2>/dev/null | grep -qx 'ja_JP\.utf8'; then
    echo "Generating the ja_JP.UTF-8 locale"
    "${sudo[@]}" localedef -i ja_JP -c -f UTF-8 -A /usr/share/locale/locale.alias ja_JP.UTF-8
fi
