#!/usr/bin/env bash
# reproducible.sh SOURCE WINDOWS_BUILD WEB_BUILD [ARTIFACT...]: a release's
# three artifacts are the same bytes when built again, later, in other
# folders. The Windows zip ("windows") and the site's tarball ("web") of the
# existing builds (the presets "windows" and "web", brought up to date) are
# held against a second build of each preset in a temporary folder; the
# Debian package ("deb", without its tests) is built twice, in two temporary
# folders. The artifacts named, or all three; each is a CTest test of its
# own. Exits 77 (skipped) when a first build it needs is not there.
set -euo pipefail
source=$(cd "$1" && pwd)
windows=$2 web=$3
shift 3
artifacts=("$@")
[ ${#artifacts[@]} -gt 0 ] || artifacts=(windows web deb)
jobs=${QUORVA_JOBS:-6}
for a in "${artifacts[@]}"; do
  case $a in
    windows) b=$windows ;;
    web) b=$web ;;
    deb) continue ;;
    *) echo "reproducible: no artifact $a (windows, web or deb)" >&2; exit 1 ;;
  esac
  if [ ! -f "$b/CPackConfig.cmake" ]; then
    echo "reproducible: no build in $b (make build-windows web first)"
    exit 77
  fi
done
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # Debian's emscripten and its modules
export TZ=UTC0
# One release time for every build here, the commit's, even when a commit
# lands while they run.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$source" log -1 --format=%ct)
  export SOURCE_DATE_EPOCH
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quorva-reproducible-XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0

# same NAME FIRST SECOND: the two files are equal, else what differs in them.
same() {
  if cmp -s "$2" "$3"; then
    echo "same: $1 ($(sha256sum <"$2" | cut -c1-16))"
    return
  fi
  echo "DIFFERENT: $1" >&2
  mkdir -p "$work/diff/a" "$work/diff/b"
  case $2 in
    *.zip) unzip -Z -v "$2" >"$work/diff/a.txt"; unzip -Z -v "$3" >"$work/diff/b.txt" ;;
    *.tar.gz) tar -tvzf "$2" >"$work/diff/a.txt"; tar -tvzf "$3" >"$work/diff/b.txt" ;;
    *.deb) dpkg-deb -c "$2" >"$work/diff/a.txt"; dpkg-deb -c "$3" >"$work/diff/b.txt" ;;
  esac
  diff "$work/diff/a.txt" "$work/diff/b.txt" | head -n 20 >&2 || true
  cmp -l "$2" "$3" | head -n 5 >&2 || true
  failed=1
}

package() {  # package BUILD OUT: the build, brought up to date, packed by CPack into OUT
  cmake --build "$1" -j "$jobs" >"$2.log" 2>&1 || { tail -n 30 "$2.log" >&2; exit 1; }
  fakeroot cpack --config "$1/CPackConfig.cmake" -B "$2" >>"$2.log" 2>&1 || { cat "$2.log" >&2; exit 1; }
  find "$2" -maxdepth 1 -type f \( -name '*.zip' -o -name '*.tar.gz' \)
}

reproduce_windows() {
  echo "reproducible: the Windows program, built again in another folder"
  windows=$(cd "$windows" && pwd)
  first=$(package "$windows" "$work/windows-1")
  (cd "$source" && cmake --preset windows -B "$work/windows" >"$work/windows.log" 2>&1 &&
    cmake --build "$work/windows" -j "$jobs" >>"$work/windows.log" 2>&1) || { tail -n 30 "$work/windows.log" >&2; exit 1; }
  second=$(package "$work/windows" "$work/windows-2")
  same "$(basename "$first")" "$first" "$second"
}

reproduce_web() {
  echo "reproducible: the browser site, built again in another folder"
  web=$(cd "$web" && pwd)
  first=$(package "$web" "$work/web-1")
  (cd "$source" && emcmake cmake --preset web -B "$work/web" >"$work/web.log" 2>&1 &&
    cmake --build "$work/web" -j "$jobs" >>"$work/web.log" 2>&1) || { tail -n 30 "$work/web.log" >&2; exit 1; }
  second=$(package "$work/web" "$work/web-2")
  same "$(basename "$first")" "$first" "$second"
  # Whoever packs it, the tarball's entries belong to root, as make web packs
  # them (an owner of the build's user would make every user's bytes differ).
  owners=$(tar --numeric-owner -tvzf "$second" | awk '$2 != "0/0" {print $2, $6}' | head -n 3)
  if [ -n "$owners" ]; then
    echo "DIFFERENT: the tarball's entries have owners of their own: $owners" >&2
    failed=1
  fi
}

reproduce_deb() {
  echo "reproducible: the Debian package, built twice in two folders"
  first=$(DEB_BUILD_OPTIONS="parallel=$jobs" "$source/scripts/build-deb.sh" "$work/deb-1" nocheck | tail -n 1)
  second=$(DEB_BUILD_OPTIONS="parallel=$jobs" "$source/scripts/build-deb.sh" "$work/deb-two" nocheck | tail -n 1)
  same "$(basename "$first")" "$first" "$second"
  if grep -q "invalid flag in DEB_BUILD_OPTIONS" "$work/deb-1/build.log"; then
    echo "DEB_BUILD_OPTIONS: dpkg found an invalid flag" >&2
    failed=1
  fi
}

for a in "${artifacts[@]}"; do "reproduce_$a"; done
exit $failed
