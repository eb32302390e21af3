#!/usr/bin/env bash
# freetype-source.sh [--sources-only] DEST: FreeType's source, unpacked under
# DEST/source, from Debian's own source package of the FreeType installed on
# this machine (scripts/debian-source.sh, which says how it comes). Prints
# the source folder on the last line of standard output.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
only=()
if [ "${1:-}" = --sources-only ]; then only=(--sources-only); shift; fi
if [ $# -ne 1 ]; then
  echo "usage: freetype-source.sh [--sources-only] DEST" >&2
  exit 2
fi
if [ ${#only[@]} -eq 1 ]; then exec bash "$here/debian-source.sh" --sources-only freetype "$1"; fi
# One line: a machine with a second architecture (Wine's) lists the package for each.
version=$(dpkg-query -W -f='${Version}\n' libfreetype6 2>/dev/null | head -n 1 || true)
if [ -z "$version" ]; then
  echo "freetype-source: libfreetype6 is not installed, so there is no version to match" >&2
  exit 1
fi
exec bash "$here/debian-source.sh" freetype "$1" "$version"
