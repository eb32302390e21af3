#!/usr/bin/env bash
# run.sh prefix WINE_DIR: the Wine prefix every case starts from, made once
# for this Wine in WINE_DIR/template (again when Wine's version changes).
#
# run.sh case WINE_DIR OUT_DIR NAME: the case tests/windows/NAME.sh in an X
# server of its own (a 1024x768 screen, or the size the case names in a
# line "# screen: WIDTHxHEIGHT") with a Wine prefix of its own, a copy of the
# template made as hard links in a moment (Wine replaces the files it
# changes rather than writing into them, but for its registry, which is
# copied). The case's folder, prefix and log stay in OUT_DIR.
#
# Two of the Linux window tests have no Windows case: the signals that close
# the game (tests/e2e/close_signal.sh) and the sleep of the idle table
# (tests/e2e/asleep.sh). Under Wine signals and idle wakeups are Wine's own,
# not the game's; the Windows side of closing from outside is the session's
# end (MendSessionEndClosesTheGame.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mode=$1 wine_dir=$2
template=$wine_dir/template

case $mode in
prefix)
  wine_version=$(wine --version 2>/dev/null || true)
  [ -n "$wine_version" ] || { echo "run.sh: Wine is missing" >&2; exit 1; }
  if [ "$(cat "$wine_dir/version" 2>/dev/null)" != "$wine_version" ] || [ ! -f "$template/system.reg" ]; then
    rm -rf "$wine_dir"
    mkdir -p "$wine_dir"
    echo "making a Wine prefix ($wine_version)"
    WINEPREFIX="$template" wineboot -i >"$wine_dir/wineboot.log" 2>&1
    WINEPREFIX="$template" wineserver -w
    echo "$wine_version" >"$wine_dir/version"
  fi
  ;;
case)
  out=$3 name=$4
  script=$here/$name.sh
  prefix=$out/$name.wine
  mkdir -p "$out"
  rm -rf "$prefix"
  cp -al "$template" "$prefix"
  for reg in "$template"/*.reg; do rm -f "$prefix/$(basename "$reg")"; cp "$reg" "$prefix/"; done
  screen=$(sed -n 's/^# screen: //p' "$script")
  export WINEPREFIX=$prefix E2E_WORK=$out/$name
  rc=0
  bash "$here/../e2e/xrun.sh" "${screen:-1024x768}" "$script" || rc=$?
  wineserver -k 2>/dev/null || true
  exit "$rc"
  ;;
*)
  echo "usage: run.sh prefix WINE_DIR | run.sh case WINE_DIR OUT_DIR NAME" >&2
  exit 2
  ;;
esac
