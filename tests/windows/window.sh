#!/usr/bin/env bash
# The Windows program's window, recorded with --record: the resting table
# pixel for pixel as the headless Linux game draws it; a quick pick and a
# play, each ending in the headless game's picture wherever the clock does not
# decide it; F12's picture equal to the window; Escape. The recording then
# replays exactly on Linux: the same picture as F12's, the same jackpot file.
source "$(dirname "$0")/lib.sh"
start_wm

play=$(folder play "${DATA_FILES[@]}")
write_jackpot "$play/jackpot.odf" 25000000
replay=$(replay_folder "$play")
rest=$(expect rest "$play")
quick=$(expect quick "$play" press "${card1_quick[@]}" 30)
played=$(expect played "$play" press "${card1_quick[@]}" 30 press "${play_button[@]}" 60)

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
wait_exit 0 10

step "the recording, replayed on Linux"
rc=0
(cd "$replay" && "$QUORVA_NATIVE" --replay "$E2E_WORK/session.txt" --picture "$E2E_WORK/replayed.png") \
  >"$E2E_WORK/replay.out" 2>&1 || rc=$?
[ "$rc" = 0 ] || fail "the Linux replay ended with status $rc: $(cat "$E2E_WORK/replay.out")"
[ "$(differs "$play/quorva-0001.png" "$E2E_WORK/replayed.png")" = 0 ] || fail "the Linux replay's picture differs"
cmp "$play/jackpot.odf" "$replay/jackpot.odf" || fail "the jackpot files differ"
[ "$(jackpot_units "$play/jackpot.odf")" -ne 25000000 ] || fail "the play did not reach the jackpot"
