#!/bin/sh
# The home install's configure on a machine without the cross compiler of racefeed-start.exe
# fails, and says what to install. The compiler is hidden behind a PATH of links to what the
# configure needs otherwise, with CMake's own system folders not searched.
# Usage: configure_without_starter.sh <source folder> <scratch folder>
set -eu
source=$1
folder=$2
rm -rf "$folder"
mkdir -p "$folder/bin"
for tool in as ld ninja; do
    ln -s "$(command -v "$tool")" "$folder/bin/$tool"
done
status=0
output=$(env PATH="$folder/bin" "$(command -v cmake)" -S "$source" -B "$folder/build" -G Ninja \
    -DCMAKE_CXX_COMPILER="$(command -v g++)" -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF \
    -DCMAKE_INSTALL_PREFIX="$folder/home/.local" -DRACEFEED_TESTS=OFF 2>&1) || status=$?
rm -rf "$folder"
if [ $status -eq 0 ]; then
    echo "the configure went on without racefeed-start.exe:"
    echo "$output"
    exit 1
fi
case $output in
*"sudo apt install g++-mingw-w64-x86-64-posix"*) ;;
*)
    echo "the configure failed without saying what to install:"
    echo "$output"
    exit 1
    ;;
esac
