#!/usr/bin/env bash
# A round by the keyboard alone in the Windows program, recorded: Right and
# Down lead from the top left corner to card 1's Quick Pick, Enter picks;
# Down the control columns, across to Play, Enter plays; Escape. The window
# ends in the headless game's pictures for the same presses, and the
# recording replays exactly on Linux.
source "$(dirname "$0")/lib.sh"
start_wm

play=$(folder play "${DATA_FILES[@]}")
write_jackpot "$play/jackpot.odf" 25000000
replay=$(replay_folder "$play")
rest=$(expect rest "$play")
quick=$(expect quick "$play" press "${card1_quick[@]}" 30)
played=$(expect played "$play" press "${card1_quick[@]}" 30 press "${play_button[@]}" 60)

# The pointer out of the window: the game's stays where it starts, top left.
xdotool mousemove 0 0
start_game "$play" --record "$E2E_WORK/session.txt"
wait_window 60
wait_startup
wait_picture "$rest" 20

step "Right, Down, Enter: a quick pick"
type_key Right Down Return
wait_picture "$quick" 40 --except "${card1_spots[@]}"

step "Down the columns, across to Play, Enter: a play"
type_key Down Down Down Down Right Right Return
wait_until 60 "the end of the play" play_over "$played"
sleep 0.5
shot "$E2E_WORK/window.png"
type_key Escape
wait_exit 0 10

step "the recording, replayed on Linux"
rc=0
(cd "$replay" && "$QUORVA_NATIVE" --replay "$E2E_WORK/session.txt" --picture "$E2E_WORK/replayed.png") \
  >"$E2E_WORK/replay.out" 2>&1 || rc=$?
[ "$rc" = 0 ] || fail "the Linux replay ended with status $rc: $(cat "$E2E_WORK/replay.out")"
[ "$(differs "$E2E_WORK/window.png" "$E2E_WORK/replayed.png")" = 0 ] || fail "the Linux replay's picture differs from the window's"
cmp "$play/jackpot.odf" "$replay/jackpot.odf" || fail "the jackpot files differ"
[ "$(jackpot_units "$play/jackpot.odf")" -ne 25000000 ] || fail "the play did not reach the jackpot"
