#!/usr/bin/env bash
# One game at a time in a folder: a second Windows program started in the
# folder of one that plays shows the error report "Permission denied" (after
# waiting its moment for the lock) and ends with status 1 after a key; the
# first plays on untouched, and its Escape saves its jackpot.
source "$(dirname "$0")/lib.sh"
start_wm

play=$(folder play "${DATA_FILES[@]}")
write_jackpot "$play/jackpot.odf" 3000000
quick=$(expect quick "$play" press "${card1_quick[@]}" 30)
start_game "$play"
wait_window 60
first_pid=$GAME_PID first_wid=$GAME_WID
wait_startup

step "a second game in the folder"
second=$E2E_WORK/second
ln -s "$play" "$second"  # the same folder, its own log names
second_game_refused "$second" "$first_wid"

step "the first game plays on"
first_game_plays_on "$first_pid" "$first_wid" "$play" "$quick" "$play/jackpot.odf"
