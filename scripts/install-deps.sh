#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Usage: scripts/install-deps.sh [run|package|test]
#   run      building and running the program
#   package  also building its Debian package (dpkg-shlibdeps, and file, which CPack uses)
#   test     also every check of scripts/test.sh: the test suite, fuzzing, the validators of the
#            metainfo file, the desktop entry and the manual page, and the package
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-svg-dev libgl-dev fonts-ipafont-gothic)
package=(dpkg-dev file)
case "${1:-run}" in
run) ;;
package) packages+=("${package[@]}") ;;
test)
    packages+=(googletest libgtest-dev libgmock-dev clang-14 libclang-rt-14-dev clang-format-14 git)
    packages+=(appstream desktop-file-utils man-db groff-base "${package[@]}")
    # The accessibility test: a private X server and D-Bus session, the accessibility bus and a client.
    packages+=(xvfb dbus at-spi2-core python3-pyatspi)
    ;;
*)
    echo "usage: $0 [run|package|test]" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
