#!/usr/bin/env bash
# A folder with the font but without the panel images: the window shows the
# error report, standard error names the error, a key ends the game with
# status 1, and the jackpot file it created stays empty.
source "$(dirname "$0")/lib.sh"

play=$(folder play quorva.fon)
report=$(expect report "$play")
start_game "$play"
wait_window
wait_picture "$report" 20
[ "$(count 7 "$E2E_WORK/last.png" 0 0 639 60)" -gt 100 ] || fail "no report text at the top of the window"
grep -q "File not found" "$play.err" || fail "standard error does not name the error"
grep -q "Hit any key to return to system" "$play.err" || fail "standard error has no prompt"
sleep 0.5
kill -0 "$GAME_PID" 2>/dev/null || fail "the report did not wait for a key"
type_key space
wait_exit 1 5
[ -f "$play/jackpot.odf" ] || fail "no jackpot.odf"
[ "$(stat -c %s "$play/jackpot.odf")" -eq 0 ] || fail "jackpot.odf is not empty"
