#!/usr/bin/env bash
# dist.sh DIST DEB... WINDOWS_ZIP WEB_TARBALL: a release's artifacts (the
# Debian packages, the machine's and arm64's, the Windows zip and the browser
# site's tarball, made by make deb, make deb ARCH=arm64, make windows and make
# web) copied into DIST, with SHA256SUMS over them. The same commit gives the
# same files, and so the same SHA256SUMS, on any machine with the same Debian
# packages.
set -euo pipefail
dist=$1
shift
mkdir -p "$dist"
rm -f "$dist"/*
[ $# -ge 3 ] || { echo "dist: at least three artifacts, not: $*" >&2; echo "(after a change of version, make clean)" >&2; exit 1; }
for f in "$@"; do
  [ -f "$f" ] || { echo "dist: no $f" >&2; exit 1; }
  cp "$f" "$dist/"
done
(cd "$dist" && sha256sum -- *.deb *.zip *.tar.gz >SHA256SUMS)
echo "dist: $(cd "$dist" && pwd)"
cat "$dist/SHA256SUMS"
