#!/usr/bin/env bash
# A round by the keyboard alone, recorded: the arrows take the pointer from
# place to place (the window's pointer goes along), Enter presses there.
#  1. Right and Down lead from the top left corner to card 1's Quick Pick;
#     Enter picks. An arrow typed during the pick moves the pointer at once
#     and leaves the pick's one-second pauses whole.
#  2. Left, down the control columns, across to Play; Enter plays.
#  3. Escape. The recording replayed without a window gives the window's
#     last picture and its jackpot file; it holds no key but Escape.
source "$(dirname "$0")/lib.sh"

pointer_round_folders
played=$(expect played "$play" press "${card1_quick[@]}" 30 press "${play_button[@]}" 60)

# The pointer out of the window: the game's stays where it starts, top left.
xdotool mousemove 0 0
start_game "$play" --record "$session"
wait_window
wait_startup
wait_picture "$rest" 10

step "Right, Down: card 1's Quick Pick; Enter"
type_key Right Down
pointer_at 43 93
type_key Return
pressed=$(now_us)
sleep 1
type_key Right
pointer_at 88 110
wait_picture "$quick1" 30 --except "${card1_spots[@]}" "${ring_quick1[@]}" "${ring_spot11[@]}"
took=$((($(now_us) - pressed) / 100000))
step "the quick pick took $((took / 10)).$((took % 10)) s"
# Six notes of 0.5 s, then six picks of a second's pause and a note each.
[ "$took" -ge 110 ] || fail "the arrow cut the quick pick's pauses"

step "to Play and Enter"
type_key Left Down Down Down Down Right Right
pointer_at 558 437
type_key Return
no_ring
wait_until 60 "end of the play" play_over "$played"
sleep 0.5
shot "$E2E_WORK/window.png"
type_key Escape
wait_exit 0 10

step "the recording replayed"
[ "$(grep '^key ' "$session" | cut -d' ' -f3 | sort -u)" = 27 ] ||
  fail "keys in the recording: $(grep '^key ' "$session" | tr '\n' ' ')"
replays_as_window "$session" "$replay" "$play"
[ "$(jackpot_units "$replay/jackpot.odf")" -ne 25000000 ] || fail "the play did not reach the jackpot"
