#!/usr/bin/env bash
# idle_cpu.sh [QUORVA [DATA_DIR]]: how much of one processor core the game
# uses while it waits at the resting table.
#
# Starts the game (build/game/quorva unless given) in a virtual X server, in
# a folder of its own holding the data files (data/ unless given), waits for
# the start-up notes to end, lets the game idle for 10 s and prints the
# processor time it used meanwhile (user and system, all threads) as a
# share of one core; then closes the game. The sound goes to SDL's dummy
# device, which keeps a sound thread running as a real device would (set
# SDL_AUDIODRIVER to choose another). Exit status 1 when the share is 2% or
# more.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
quorva=$(realpath "${1:-$root/build/game/quorva}")
data=$(realpath "${2:-$root/data}")
idle_seconds=10

if [ -z "${QUORVA_IDLE_INNER:-}" ]; then
  export QUORVA_IDLE_INNER=1 SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
  exec xvfb-run -a -s "-screen 0 800x600x24" bash "$0" "$quorva" "$data"
fi

work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
cp "$data"/quorva.fon "$data"/tern.scr "$data"/ternone.scr "$data"/terntwo.scr "$work/"
(cd "$work" && exec "$quorva") >"$work/out.txt" 2>"$work/err.txt" &
pid=$!

# The window opens with the first start-up note; twenty notes of 0.5 s follow.
for _ in $(seq 200); do
  xdotool search --onlyvisible --pid "$pid" --name '^Quorva$' >/dev/null 2>&1 && break
  kill -0 "$pid" 2>/dev/null || { cat "$work/err.txt" >&2; exit 2; }
  sleep 0.1
done
sleep 11.5

ticks() {
  local stat
  stat=$(<"/proc/$pid/stat")
  stat=${stat##*) }             # past the program's name
  awk '{print $12 + $13}' <<<"$stat"  # utime and stime
}
before=$(ticks)
sleep "$idle_seconds"
after=$(ticks)
hz=$(getconf CLK_TCK)
share=$(awk -v t=$((after - before)) -v hz="$hz" -v s="$idle_seconds" 'BEGIN { printf "%.1f", 100 * t / (hz * s) }')
echo "idle for ${idle_seconds} s: ${share}% of one core"

kill -TERM "$pid"
wait "$pid" || true
pid=
awk -v p="$share" 'BEGIN { exit !(p < 2) }'
