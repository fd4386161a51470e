#!/usr/bin/env bash
# Checks a built Debian package: exactly the files the program installs (dpkg-deb -c), the
# dependencies it names, that Debian's own checker (lintian, pedantic) finds no error and no
# warning in it, and that the program in it runs and reports the package's version.
# Usage: tests/package/check_deb.sh <racefeed_VERSION_ARCH.deb>
set -euo pipefail
deb=$1
status=0
fail() {
    echo "!! $*" >&2
    status=1
}

expected="-rwxr-xr-x root/root ./usr/bin/racefeed
-rw-r--r-- root/root ./usr/libexec/racefeed/racefeed-start.exe
-rw-r--r-- root/root ./usr/share/applications/racefeed.desktop
-rw-r--r-- root/root ./usr/share/doc/racefeed/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/racefeed/copyright
-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/racefeed.svg
-rw-r--r-- root/root ./usr/share/man/ja/man1/racefeed.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/racefeed.1.gz
-rw-r--r-- root/root ./usr/share/metainfo/org.racefeed.racefeed.metainfo.xml"
# Mode, owner and path of everything but folders.
contents=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort -k3)
if [ "$contents" != "$expected" ]; then
    fail "the package holds other files than expected:"
    diff <(echo "$expected") <(echo "$contents") >&2 || true
fi

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = racefeed ] || fail "Package: $(field Package)"
for dependency in libqt6widgets6 fonts-ipafont-gothic; do
    # A whole name in the comma-separated list, with or without a version.
    grep -Eq "(^|, )$dependency( \(|,|$)" <<<"$(field Depends)" || fail "Depends lacks $dependency: $(field Depends)"
done
[ "$(field Recommends)" = wine ] || fail "Recommends: $(field Recommends)"

# Informational and pedantic tags are printed, not failed on (docs/testing.md lists those that
# stay, with why).
lintian_status=0
lintian_output=$(lintian --pedantic --display-info --fail-on error,warning "$deb" 2>&1) || lintian_status=$?
grep -v '^running with root privileges' <<<"$lintian_output" >&2 || true
[ $lintian_status -eq 0 ] || fail "lintian finds an error or a warning (above)"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
version=$("$unpacked/usr/bin/racefeed" --version)
[ "$version" = "racefeed $(field Version)" ] || fail "the packaged program says '$version', the package $(field Version)"
for page in man1 ja/man1; do
    gzip -t "$unpacked/usr/share/man/$page/racefeed.1.gz" || fail "the manual page in $page is no gzip file"
done

[ $status -eq 0 ] && echo "package $(basename "$deb"): contents, dependencies, lintian and program as expected"
exit $status
