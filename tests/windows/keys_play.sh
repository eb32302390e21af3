#!/usr/bin/env bash
# A round by the keyboard alone in the Windows program, recorded: Right and
# Down lead from the top left corner to card 1's Quick Pick, Enter picks;
# Down the control columns, across to Play, Enter plays; Escape. The window
# ends in the headless game's pictures for the same presses, and the
# recording replays exactly on Linux.
source "$(dirname "$0")/lib.sh"
start_wm

recorded_round_folders

# The pointer out of the window: the game's stays where it starts, top left.
xdotool mousemove 0 0
start_game "$play" --record "$E2E_WORK/session.txt"
wait_window 60
wait_startup
wait_picture "$rest" 20

step "Right, Down, Enter: a quick pick"
type_key Right Down Return
wait_picture "$quick" 40 --except "${card1_spots[@]}" "${ring_quick1[@]}"

step "Down the columns, across to Play, Enter: a play"
type_key Down Down Down Down Right Right Return
no_ring
wait_until 60 "the end of the play" play_over "$played"
sleep 0.5
shot "$E2E_WORK/window.png"
type_key Escape
wait_exit 0 30

step "the recording, replayed on Linux"
linux_replay_ends_as "$E2E_WORK/window.png"
