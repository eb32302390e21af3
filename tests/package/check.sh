#!/usr/bin/env bash
# check.sh STEP DEB BUILD_DIR: the Debian package checked as a player's machine
# would take it, leaving the machine as it was, a step at a time (each a CTest
# test of its own, side by side with the others):
#   lintian    lintian --pedantic finds no error and no warning;
#   files      unpacked into a private root, it holds the game, its data
#              files and icons, and its desktop entry, AppStream metainfo and
#              manual page pass their validators;
#   dpkg       installed into a dpkg database of its own and purged, it
#              leaves no file behind;
#   installed CASE
#              its game, unpacked and run as the menu runs it (installed.sh
#              CASE), keeps its jackpot where it should.
# BUILD_DIR is an ordinary build, for the window tests' programs.
set -euo pipefail
step=$1
deb=$(realpath "$2")
build=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../data_files.sh"
# The test's pictures and files; PACKAGE_TEST_WORK chooses another folder.
work=${PACKAGE_TEST_WORK:-$build/package-test/$step${4:+-$4}}
rm -rf "$work"
mkdir -p "$work"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
step() { echo "-- $*"; }

check_lintian() {
  step "lintian --pedantic $(basename "$deb")"
  lintian --pedantic --display-info --fail-on error,warning "$deb" 2>&1 |
    grep -v '^running with root privileges' | tee "$work/lintian.txt" || true
  [ "${PIPESTATUS[0]}" = 0 ] || fail "lintian found errors or warnings"
  ! grep -q '^[EW]:' "$work/lintian.txt" || fail "lintian found errors or warnings"
}

root=$work/root
unpack() { dpkg-deb -x "$deb" "$root"; }

check_files() {
  step "the unpacked package"
  unpack
  for f in usr/games/quorva "${DATA_FILES[@]/#/usr/share/games/quorva/}" \
    usr/share/applications/quorva.desktop usr/share/man/man6/quorva.6.gz \
    usr/share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256}/apps/quorva.png \
    usr/share/icons/hicolor/scalable/apps/quorva.svg; do
    [ -f "$root/$f" ] || fail "the package holds no /$f"
  done
  ls "$root"/usr/share/metainfo/*.metainfo.xml >/dev/null || fail "the package holds no metainfo"
  out=$(desktop-file-validate "$root/usr/share/applications/quorva.desktop" 2>&1) && [ -z "$out" ] ||
    fail "desktop-file-validate: $out"
  out=$(appstreamcli validate --no-net --pedantic "$root"/usr/share/metainfo/*.metainfo.xml 2>&1) ||
    fail "appstreamcli: $out"
  ! grep -q '^[EWIP]:' <<<"$out" || fail "appstreamcli: $out"
  out=$(man --warnings -l "$root/usr/share/man/man6/quorva.6.gz" 2>&1 >/dev/null) && [ -z "$out" ] ||
    fail "man --warnings: $out"
}

check_dpkg() {
  step "installed and purged in a dpkg database of its own"
  db=$work/dpkg-root
  mkdir -p "$db/var/lib/dpkg/updates" "$db/var/lib/dpkg/info"
  : >"$db/var/lib/dpkg/status"
  dpkg_own=(dpkg --root="$db" --force-not-root --force-bad-path --force-script-chrootless
    --log=/dev/null --no-triggers)
  "${dpkg_own[@]}" --force-depends -i "$deb" >"$work/dpkg.txt" 2>&1 || fail "dpkg -i: $(cat "$work/dpkg.txt")"
  [ -x "$db/usr/games/quorva" ] || fail "dpkg -i installed no /usr/games/quorva"
  "${dpkg_own[@]}" --purge quorva >>"$work/dpkg.txt" 2>&1 || fail "dpkg --purge: $(cat "$work/dpkg.txt")"
  left=$(cd "$db" && find . -mindepth 1 -not -path './var' -not -path './var/lib' -not -path './var/lib/dpkg' \
    -not -path './var/lib/dpkg/*' | sort)
  [ -z "$left" ] || fail "the purge left $left"
  ! grep -rqs quorva "$db/var/lib/dpkg/status" "$db/var/lib/dpkg/info" ||
    fail "the purge left the package in the database"
}

check_installed() {
  local case=${1:?check.sh installed CASE}
  step "the installed game: $case"
  unpack
  PACKAGE_ROOT=$root E2E_WORK=$work/installed QUORVA=$root/usr/games/quorva \
    QUORVA_SNAP=$build/tests/quorva_snap QUORVA_PNGCMP=$build/tests/quorva_pngcmp \
    QUORVA_WMCLOSE=$build/tests/quorva_wmclose QUORVA_WM=$build/tests/quorva_wm \
    QUORVA_TONES=$build/tests/quorva_tones QUORVA_DATA=$root/usr/share/games/quorva \
    bash "$here/../e2e/xrun.sh" 800x600 "$here/installed.sh" "$case"
  echo "-- the installed game passed; its window's pictures are in $work/installed"
}

case $step in
  lintian | files | dpkg | installed) "check_$step" "${@:4}" ;;
  *) fail "no step $step: lintian, files, dpkg or installed CASE" ;;
esac
