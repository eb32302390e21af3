#!/usr/bin/env bash
# A committed recording replayed with --speech: what the game says in words,
# one sentence a line, is the expected text beside it.
#   said.sh QUORVA DATA NAME [DATA FILE LEFT OUT...]
# The replay runs in a folder of its own with the game's data files (but
# those named) and a jackpot file of 1000.01, as the session was recorded.
set -euo pipefail
quorva=$1 data=$2 name=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$data"/quorva.fon "$data"/tern.scr "$data"/ternone.scr "$data"/terntwo.scr "$work"/
for left in "$@"; do rm "$work/$left"; done
printf '\xe4\x96\x98\x00\x00\x00\x00\x00' >"$work/jackpot.odf"  # 1000.0100
cp "$here/$name.txt" "$work/session.txt"
status=0
(cd "$work" && timeout 60 "$quorva" --replay session.txt --speech said.txt >out 2>err) || status=$?
[ -f "$work/said.txt" ] || { echo "no said.txt (status $status): $(cat "$work/err")"; exit 1; }
if ! diff -u "$here/$name.said" "$work/said.txt"; then
  echo "the replay of $name.txt says otherwise (status $status): $(cat "$work/err")"
  exit 1
fi
