#!/usr/bin/env bash
# The jackpot file deleted with the command prompt of Windows while the
# game runs: the game holds it, so the deletion is refused, and a quick
# pick and a play later the file holds the play's jackpot once the game has
# ended. (Windows only marked it: the save wrote into the marked file and
# reported success, and the file vanished with the game.)
source "$(dirname "$0")/lib.sh"
start_wm

play=$(folder play "${DATA_FILES[@]}")
write_jackpot "$play/jackpot.odf" 5000000
picked=$(expect picked "$play" press "${card1_quick[@]}" 20)
start_game "$play"
wait_window 60
wait_startup

step "del jackpot.odf while the game runs"
(cd "$play" && WINEDEBUG=-all wine cmd /c del jackpot.odf >"$E2E_WORK/del.out" 2>&1) || true
[ -f "$play/jackpot.odf" ] || fail "the jackpot file went: $(cat "$E2E_WORK/del.out")"

step "a play, then Escape"
press "${card1_quick[@]}"
wait_picture "$picked" 40 --except "${card1_spots[@]}"
press "${play_button[@]}"
sleep 1
type_key Escape
wait_exit 0 30
[ -f "$play/jackpot.odf" ] || fail "the jackpot file is gone after the game"
[ "$(jackpot_units "$play/jackpot.odf")" -eq 5000100 ] || fail "jackpot saved as $(jackpot_units "$play/jackpot.odf")"
