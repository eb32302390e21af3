#!/usr/bin/env bash
# The Windows program with --speak: the system's speech (SAPI) as far as
# Wine has it. Whether Wine's voice speaks or the game finds none, the game
# plays on: a quick pick by the keys ends in the headless game's picture,
# F2 twice (speech off and on) is no key of the game and leaves the table as
# it is, and standard error says at most once that there is no speech.
source "$(dirname "$0")/lib.sh"
start_wm

recorded_round_folders

xdotool mousemove 0 0
start_game "$play" --speak
wait_window 60
wait_startup
wait_picture "$rest" 20

step "F2 twice, then Right, Down, Enter: a quick pick"
type_key F2
sleep 0.3
type_key F2
type_key Right Down Return
wait_picture "$quick" 40 --except "${card1_spots[@]}" "${ring_quick1[@]}"
type_key Escape
wait_exit 0 30
told=$(grep -c 'no speech' "$play.err" || true)
step "standard error says 'no speech' $told times"
[ "$told" -le 1 ] || fail "the missing speech was told $told times: $(cat "$play.err")"
