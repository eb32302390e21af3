#!/usr/bin/env bash
# xrun.sh WIDTHxHEIGHT[xDEPTH] CASE.sh [ARGUMENT...]: runs one window test in
# an X server of its own with a screen of that size (and depth, 24 bits
# unless given). Servers that parallel tests start at the same moment on the
# same display number can spoil each other, even the one that seemed to
# start; so each test starts its search for a free number at a random one,
# and a test that finds no server it can use is started again (a test that
# ran is not).
# The server does not reset when its last client leaves (-noreset): a reset
# refuses the connections made meanwhile, so a program started right after
# a short check like xdpyinfo could find no display.
# The server repeats no key (-r): on a loaded machine a key that xdotool
# presses and releases can stay down past the repeat delay, and a repeat
# under Wine reaches the game as a second press (Alt+Enter twice: fullscreen
# and back).
# The servers' messages go to <work folder>.xvfb.log.
set -uo pipefail
: "${E2E_WORK:?}"
mkdir -p "$(dirname "$E2E_WORK")"
screen=$1
case $screen in *x*x*) ;; *) screen+=x24 ;; esac
case=$2
shift 2
: >"$E2E_WORK.xvfb.log"
for attempt in 1 2 3; do
  rm -rf "$E2E_WORK"
  mkdir -p "$E2E_WORK"
  # Each test looks for a free display number from a random place of its
  # own rather than all from the same one.
  xvfb-run -n $((1000 + RANDOM % 30000)) -a -e "$E2E_WORK.xvfb.log" -s "-noreset -r -screen 0 ${screen}" bash "$case" "$@"
  rc=$?
  [ -e "$E2E_WORK/.started" ] && exit "$rc"
  echo "-- no X server (attempt $attempt)" >&2
  sleep "$attempt"
done
exit 1
