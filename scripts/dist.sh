#!/usr/bin/env bash
# dist.sh DIST DEB_BUILD WINDOWS_BUILD MINGW_DEPS WEB_BUILD: every artifact a
# release ships, into DIST: the Debian package (built here, with its tests)
# and the same package cross-built for arm64, the Windows zip
# (scripts/windows-zip.sh, from the Windows build) and the browser site as
# quorva-VERSION-web.tar.gz (from the browser build), and SHA256SUMS over
# them. The Windows and browser builds must be made
# first (make dist does).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dist=$1 deb=$2 windows=$3 mingw=$4 web=$5
mkdir -p "$dist"
dist=$(cd "$dist" && pwd)
rm -f "$dist"/*

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$windows/CMakeCache.txt")
[ -n "$version" ] || { echo "dist: no project version in $windows" >&2; exit 1; }

echo "dist: the Debian package"
native=$(dpkg --print-architecture)
deb_file=$(ARCH=$native "$root/scripts/build-deb.sh" "$deb" | tail -n 1)
cp "$deb_file" "$dist/"
if [ "$native" != arm64 ]; then
  echo "dist: the Debian package for arm64"
  deb_file=$(ARCH=arm64 "$root/scripts/build-deb.sh" "$deb" | tail -n 1)
  cp "$deb_file" "$dist/"
fi

echo "dist: the Windows zip"
zip_file=$("$root/scripts/windows-zip.sh" "$windows" "$mingw" | tail -n 1 | cut -d' ' -f1)
cp "$zip_file" "$dist/"

echo "dist: the browser site"
[ -f "$web/site/index.html" ] || { echo "dist: no browser site in $web/site" >&2; exit 1; }
# The same bytes for the same site: names sorted, owner, group and times fixed.
epoch=$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 946684800)
name="quorva-$version-web"
tar -C "$web" --transform "s,^site,$name," --sort=name --owner=0 --group=0 --numeric-owner \
  --mtime="@$epoch" -cf - site | gzip -9 -n >"$dist/$name.tar.gz"

(cd "$dist" && sha256sum -- *.deb *.zip *.tar.gz >SHA256SUMS)
echo "dist: $dist"
cat "$dist/SHA256SUMS"
