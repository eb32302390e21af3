#!/usr/bin/env bash
# xrun.sh WIDTHxHEIGHT CASE.sh: runs one window test in an X server of its
# own with a screen of that size. Servers started at the same moment by
# parallel tests may pick the same display number, and a test may find no
# server it can use; such a test is started again, a test that ran is not.
# The servers' messages go to <work folder>.xvfb.log.
set -uo pipefail
: "${E2E_WORK:?}"
mkdir -p "$(dirname "$E2E_WORK")"
screen=$1
case=$2
: >"$E2E_WORK.xvfb.log"
for attempt in 1 2 3; do
  rm -rf "$E2E_WORK"
  mkdir -p "$E2E_WORK"
  xvfb-run -a -e "$E2E_WORK.xvfb.log" -s "-screen 0 ${screen}x24" bash "$case"
  rc=$?
  [ -e "$E2E_WORK/.started" ] && exit "$rc"
  echo "-- no X server (attempt $attempt)" >&2
  sleep "$attempt"
done
exit 1
