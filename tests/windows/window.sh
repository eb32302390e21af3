#!/usr/bin/env bash
# The Windows program's window, recorded with --record: the resting table
# pixel for pixel as the headless Linux game draws it; a quick pick and a
# play, each ending in the headless game's picture wherever the clock does not
# decide it; F12's picture equal to the window; Escape. The recording then
# replays exactly on Linux: the same picture as F12's, the same jackpot file.
source "$(dirname "$0")/lib.sh"
start_wm

recorded_round_folders

start_game "$play" --record "$E2E_WORK/session.txt"
wait_window 60
[ "$SCALE" -eq 1 ] || fail "scale $SCALE on a 1024x768 screen"
wait_startup
step "the resting table"
wait_picture "$rest" 20

step "a quick pick"
press "${card1_quick[@]}"
wait_picture "$quick" 40 --except "${card1_spots[@]}"

step "a play"
press "${play_button[@]}"
wait_until 60 "the end of the play" play_over "$played"
[ "$(differs "$played" "$E2E_WORK/last.png" --except "${card1_spots[@]}" "${band[@]}" \
  "${bank_text[@]}" "${winnings_text[@]}")" = 0 ] || fail "the picture after the play differs from the headless one"

step "F12"
type_key F12
wait_file "$play/quorva-0001.png" 10
sleep 0.3
shot "$E2E_WORK/window.png"
[ "$(differs "$E2E_WORK/window.png" "$play/quorva-0001.png")" = 0 ] || fail "F12's picture differs from the window"
grep -q '^Screenshot quorva-0001.png'$'\r''$' "$play.out" || fail "F12 printed: $(cat "$play.out")"
type_key Escape
wait_exit 0 30

step "the recording, replayed on Linux"
linux_replay_ends_as "$play/quorva-0001.png"
