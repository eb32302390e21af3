#!/usr/bin/env bash
# idle_cpu.sh [QUORVA [DATA_DIR [BARE_WINDOW]]]: what the game costs while it
# waits at the resting table, beside a bare SDL window waiting for events.
#
# Starts the game (build/app/quorva unless given) in a virtual X server, in
# a folder of its own holding the data files (data/ unless given), waits for
# the start-up notes to end and the sound device to close after them, starts
# the bare window (build/bench/quorva_bare_window unless given), then lets
# both idle for 10 s side by side and prints for each its processor time
# (user and system, all threads) as a share of one core, how often its
# threads woke (voluntary context switches a second) and its threads. The
# sound goes to SDL's dummy device, which runs a sound thread as a real
# device would while it is open (set SDL_AUDIODRIVER to choose another).
# Exit status 1 when the game uses 2% of a core or more, or wakes more than
# once a second.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
quorva=$(realpath "${1:-$root/build/app/quorva}")
data=$(realpath "${2:-$root/data}")
bare=$(realpath "${3:-$root/build/bench/quorva_bare_window}")
idle_seconds=10

if [ -z "${QUORVA_IDLE_INNER:-}" ]; then
  export QUORVA_IDLE_INNER=1 SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
  exec xvfb-run -a -s "-screen 0 800x600x24" bash "$0" "$quorva" "$data" "$bare"
fi

source "$root/bench/lib.sh"

# wait_window PID NAME: until the program shows its window.
wait_window() {
  local _
  for _ in $(seq 200); do
    xdotool search --onlyvisible --pid "$1" --name "$2" >/dev/null 2>&1 && return 0
    kill -0 "$1" 2>/dev/null || { cat "$work"/*.err >&2; exit 2; }
    sleep 0.1
  done
  echo "no window of $2" >&2
  exit 2
}

(cd "$work" && exec "$quorva") >"$work/quorva.out" 2>"$work/quorva.err" &
game=$!
pids+=("$game")
# The window opens with the first start-up note; twenty notes of 0.5 s
# follow, then a second of silence closes the sound device.
wait_window "$game" '^Quorva$'
sleep 12.5
"$bare" >"$work/bare.out" 2>"$work/bare.err" &
bare_pid=$!
pids+=("$bare_pid")
wait_window "$bare_pid" '^bare$'
sleep 1

# ticks PID: user and system time of all its threads, in clock ticks.
ticks() {
  local stat
  stat=$(<"/proc/$1/stat")
  stat=${stat##*) }                    # past the program's name
  awk '{print $12 + $13}' <<<"$stat"
}
# wakeups PID: voluntary context switches of all its threads.
wakeups() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n}'; }
threads() { ls /proc/"$1"/task | wc -l; }

t0_game=$(ticks "$game") w0_game=$(wakeups "$game")
t0_bare=$(ticks "$bare_pid") w0_bare=$(wakeups "$bare_pid")
sleep "$idle_seconds"
t1_game=$(ticks "$game") w1_game=$(wakeups "$game")
t1_bare=$(ticks "$bare_pid") w1_bare=$(wakeups "$bare_pid")
hz=$(getconf CLK_TCK)

report() {  # NAME TICKS WAKEUPS THREADS
  awk -v name="$1" -v t="$2" -v w="$3" -v n="$4" -v hz="$hz" -v s="$idle_seconds" \
    'BEGIN { printf "%-16s %6.2f%% of a core %8.1f wakeups/s %3d threads\n", name, 100 * t / (hz * s), w / s, n }'
}
echo "idle for ${idle_seconds} s, side by side:"
report quorva $((t1_game - t0_game)) $((w1_game - w0_game)) "$(threads "$game")"
report "bare SDL window" $((t1_bare - t0_bare)) $((w1_bare - w0_bare)) "$(threads "$bare_pid")"

kill -TERM "$game" "$bare_pid"
wait "$game" || true
wait "$bare_pid" || true
pids=()
awk -v t=$((t1_game - t0_game)) -v w=$((w1_game - w0_game)) -v hz="$hz" -v s="$idle_seconds" \
  'BEGIN { exit !(100 * t / (hz * s) < 2 && w / s <= 1) }'
