#!/usr/bin/env bash
# beside_bare.sh [BUILD_DIR [DATA_DIR]]: the game's memory at rest and its
# launch, each beside a bare SDL window's, in a virtual X server.
#
# Memory: the game (BUILD_DIR/app/quorva, build/ unless given) in a folder of
# its own with the data files (data/ unless given) and, once its start-up
# notes are over, the bare window (BUILD_DIR/bench/quorva_bare_window);
# their private memory (Private_Clean + Private_Dirty of smaps_rollup) side
# by side.
#
# Launch: each program started 9 times by turns through
# BUILD_DIR/bench/quorva_bench_launch, which polls the X server: the bare
# window until it is mapped, the game until it is mapped and until its
# window shows the resting table pixel for pixel, the table as the headless
# game draws it (a replay of an empty recording). Medians in milliseconds
# after exec.
#
# Ends with a line that says whether the game's private memory is at most
# 1.25 times the bare window's and its complete table at most 1.3 times the
# bare window's map.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
data=$(realpath "${2:-$root/data}")
quorva=$build/app/quorva
bare=$build/bench/quorva_bare_window
launch=$build/bench/quorva_bench_launch
runs=9

[ -x "$launch" ] || { echo "beside_bare.sh: no $launch (it needs libx11-dev)" >&2; exit 2; }

if [ -z "${QUORVA_BESIDE_INNER:-}" ]; then
  export QUORVA_BESIDE_INNER=1 SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
  exec xvfb-run -a -s "-screen 0 800x600x24" bash "$0" "$build" "$data"
fi

source "$root/bench/lib.sh"

# --- launch --------------------------------------------------------------------
printf 'quorva recording 2\n' >"$work/empty.txt"
(cd "$work" && "$quorva" --replay empty.txt --picture rest.png) >/dev/null
rm -f "$work/jackpot.odf"
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
: >"$work/bare.map" && : >"$work/game.map" && : >"$work/game.picture"
for _ in $(seq "$runs"); do
  "$launch" - "$bare" | awk '$1 == "map" {print $2}' >>"$work/bare.map"
  (cd "$work" && "$launch" rest.png "$quorva") >"$work/one.txt"
  awk '$1 == "map" {print $2}' "$work/one.txt" >>"$work/game.map"
  awk '$1 == "picture" {print $2}' "$work/one.txt" >>"$work/game.picture"
  rm -f "$work/jackpot.odf"
done
bare_map=$(median <"$work/bare.map")
game_map=$(median <"$work/game.map")
game_picture=$(median <"$work/game.picture")
echo "launch, medians of $runs runs by turns (ms after exec):"
printf '%-34s %8s\n' "bare SDL window mapped" "$bare_map"
printf '%-34s %8s\n' "quorva window mapped" "$game_map"
awk -v g="$game_picture" -v b="$bare_map" \
  'BEGIN { printf "%-34s %8s  (%.2fx the bare window'"'"'s map)\n", "quorva complete table", g, g / b }'

# --- memory at rest ------------------------------------------------------------
# wait_window PID NAME: until the program shows its window.
wait_window() {
  local _
  for _ in $(seq 200); do
    xdotool search --onlyvisible --pid "$1" --name "$2" >/dev/null 2>&1 && return 0
    kill -0 "$1" 2>/dev/null || { echo "$2 ended" >&2; exit 2; }
    sleep 0.1
  done
  echo "no window of $2" >&2
  exit 2
}
private() { awk '/^Private_(Clean|Dirty):/ {n += $2} END {print n}' "/proc/$1/smaps_rollup"; }

(cd "$work" && exec "$quorva") >"$work/quorva.out" 2>"$work/quorva.err" &
game=$!
pids+=("$game")
wait_window "$game" '^Quorva$'
sleep 12.5  # the start-up notes, and the sound device closing after them
"$bare" >"$work/bare.out" 2>"$work/bare.err" &
bare_pid=$!
pids+=("$bare_pid")
wait_window "$bare_pid" '^bare$'
sleep 1
# per_mapping PID: each mapping's private kB, by its file's name ("[anon]"
# for memory of no file), the program's own file as "[program]".
per_mapping() {
  awk -v self="$(readlink "/proc/$1/exe")" '
    /^[0-9a-f]+-[0-9a-f]+ / { name = $6 == "" ? "[anon]" : $6; if (name == self) name = "[program]"; sub(/.*\//, "", name) }
    /^Private_(Clean|Dirty):/ { n[name] += $2 }
    END { for (k in n) print k, n[k] }' "/proc/$1/smaps"
}
game_kb=$(private "$game")
bare_kb=$(private "$bare_pid")
per_mapping "$game" | sort >"$work/game.maps"
per_mapping "$bare_pid" | sort >"$work/bare.maps"
echo "private memory at rest, side by side:"
printf '%-34s %8s kB\n' "bare SDL window" "$bare_kb"
awk -v g="$game_kb" -v b="$bare_kb" \
  'BEGIN { printf "%-34s %8s kB  (%.2fx the bare window'"'"'s)\n", "quorva", g, g / b }'
# What the game has beyond the bare window, by mapping (8 kB or more). A
# library's pages count as private while no other process maps them, so
# its figures change with what else runs on the machine.
echo "quorva beyond the bare window, by mapping (kB):"
join -a 1 -a 2 -e 0 -o 0,1.2,2.2 "$work/game.maps" "$work/bare.maps" |
  awk '$2 - $3 >= 8 { printf "  %-32s %8d  (%d beside %d)\n", $1, $2 - $3, $2, $3 }' | sort -k2 -n -r
kill -TERM "$game" "$bare_pid"
wait "$game" || true
wait "$bare_pid" || true
pids=()
awk -v g="$game_kb" -v b="$bare_kb" -v p="$game_picture" -v m="$bare_map" 'BEGIN {
  printf "aims: memory at most 1.25x the bare window'"'"'s (%s), the complete table at most 1.3x its map (%s)\n",
    g <= 1.25 * b ? "met" : "not met", p <= 1.3 * m ? "met" : "not met" }'
