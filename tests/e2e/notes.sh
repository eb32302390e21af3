#!/usr/bin/env bash
# The start-up notes as they reach the sound device (recorded to a file): the
# twenty notes in order at their pitches, each a square wave sounding for
# 7/8 of its half second at a moderate level, one every half second.
source "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_WORK/sound.raw"

play=$(folder play "${DATA_FILES[@]}")
rest=$(expect rest "$play")
start_game "$play"
wait_window
wait_startup
wait_picture "$rest" 10
type_key Escape
wait_exit 0 10
[ -s "$E2E_WORK/sound.raw" ] || fail "nothing recorded"
"$QUORVA_TONES" "$E2E_WORK/sound.raw" "$rate" >"$E2E_WORK/tones.txt"

#          a    b    then c d e f g c for each of the three cards that are off
expected=(1760 1976 1047 1175 1319 1397 1568 1047 1047 1175 1319 1397 1568 1047 1047 1175 1319 1397 1568 1047)
mapfile -t tones <"$E2E_WORK/tones.txt"
[ "${#tones[@]}" -eq "${#expected[@]}" ] || fail "${#tones[@]} notes recorded, not ${#expected[@]}: ${tones[*]}"
previous=
for i in "${!expected[@]}"; do
  read -r start length pitch peak <<<"${tones[i]}"
  want=${expected[i]}
  [ $((pitch - want)) -le 2 ] && [ $((want - pitch)) -le 2 ] || fail "note $((i + 1)) at $pitch Hz, not $want"
  [ "$length" -eq $((rate / 2 * 7 / 8)) ] || fail "note $((i + 1)) sounds $length samples"
  [ "$peak" -ge 1000 ] && [ "$peak" -le 8000 ] || fail "note $((i + 1)) at level $peak"
  if [ -n "$previous" ]; then
    gap=$((start - previous))
    # Back to back within one call; between calls a little later, never sooner.
    [ "$gap" -ge $((rate / 2)) ] && [ "$gap" -le $((rate / 2 + rate / 10)) ] ||
      fail "note $((i + 1)) starts $gap samples after the one before"
  fi
  previous=$start
done
