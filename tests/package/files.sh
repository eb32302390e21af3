#!/usr/bin/env bash
# The files that go with the installed game, checked as the desktop's own
# tools check them:
#   files.sh version GAME SOURCE_DIR VERSION   quorva --version, the CMake
#                                              project and debian/changelog agree
#   files.sh options GAME SOURCE_DIR           --help and the manual page list
#                                              the same options
#   files.sh help GAME                         --help names the folder of the
#                                              jackpot, started in a data folder
#                                              or as the installed game, and
#                                              makes nothing
#   files.sh validate DESKTOP_FILE SOURCE_DIR  the desktop entry, the AppStream
#                                              metainfo and the manual page pass
#                                              their validators without a word
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The long options a text names: --word at the start of a word.
options_in() { grep -o -- '\(^\|[^a-z-]\)--[a-z][a-z-]*' | sed 's/^[^-]*//' | sort -u; }

case $1 in
  version)
    game=$2 src=$3 version=$4
    changelog=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
    [ "$changelog" = "$version" ] || fail "debian/changelog says $changelog, the CMake project $version"
    printed=$("$game" --version)
    [ "$printed" = "quorva $version" ] || fail "quorva --version prints '$printed'"
    grep -q "\"Quorva $version\"" "$src/docs/quorva.6" || fail "the manual page is not of version $version"
    ;;
  options)
    game=$2 src=$3
    from_help=$("$game" --help | options_in)
    # The manual page as a reader sees it, hyphens and all.
    from_man=$(MANWIDTH=200 man -l "$src/docs/quorva.6" 2>/dev/null | options_in)
    [ -n "$from_help" ] || fail "--help names no option"
    [ "$from_help" = "$from_man" ] ||
      fail "--help lists $(echo $from_help), the manual page $(echo $from_man)"
    ;;
  help)
    game=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
    work=$(mktemp -d "${TMPDIR:-/tmp}/quorva-help-XXXXXX")
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/data" "$work/elsewhere" "$work/home"
    : >"$work/data/tern.scr"
    # folder started in | XDG_DATA_HOME ("-": unset) | the line --help must print
    while IFS='|' read -r folder xdg expected; do
      vars=(HOME="$work/home")
      [ "$xdg" = - ] || vars+=(XDG_DATA_HOME="$work/$xdg")
      line=$(cd "$work/$folder" && env -u XDG_DATA_HOME "${vars[@]}" "$game" --help | tail -n 1)
      [ "$line" = "${expected//@/$work}" ] ||
        fail "in $folder with XDG_DATA_HOME $xdg, --help ends: $line"
    done <<'CASES'
data|-|Started here, it keeps its jackpot in the data folder @/data
elsewhere|-|Started here, it keeps its jackpot in the save folder @/home/.local/share/quorva
elsewhere|xdg|Started here, it keeps its jackpot in the save folder @/xdg/quorva
CASES
    made=$(cd "$work" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
    [ "$made" = "./data ./data/tern.scr ./elsewhere ./home " ] || fail "--help made files: $made"
    ;;
  validate)
    desktop=$2 src=$3
    out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
    [ -z "$out" ] || fail "desktop-file-validate: $out"
    for metainfo in "$src"/desktop/*.metainfo.xml; do
      out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || fail "appstreamcli: $out"
      ! grep -q '^[EWIP]:' <<<"$out" || fail "appstreamcli: $out"
    done
    out=$(LC_ALL=C.UTF-8 MANROFFSEQ='' man --warnings -l "$src/docs/quorva.6" 2>&1 >/dev/null) ||
      fail "man: $out"
    [ -z "$out" ] || fail "man --warnings: $out"
    # The entry's class is the window's.
    grep -qx 'StartupWMClass=quorva' "$desktop" || fail "the desktop entry's class is not quorva"
    ;;
  *)
    fail "unknown case $1"
    ;;
esac
