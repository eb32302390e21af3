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
start_game "$second"
wait_report "$second.err" 30
grep -q "Permission denied" "$second.err" || fail "the second game reported: $(cat "$second.err")"
wait_window 60
[ "$GAME_WID" != "$first_wid" ] || fail "the second game's report is in the first game's window"
type_key space
wait_exit 1 30

step "the first game plays on"
GAME_PID=$first_pid GAME_WID=$first_wid GAME_LOG=$play
press "${card1_quick[@]}"
wait_picture "$quick" 40 --except "${card1_spots[@]}"
type_key Escape
wait_exit 0 30
[ "$(jackpot_units "$play/jackpot.odf")" -eq 3000000 ] || fail "jackpot saved as $(jackpot_units "$play/jackpot.odf")"
