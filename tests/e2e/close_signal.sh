#!/usr/bin/env bash
# SIGTERM at the resting table closes the window: status 0 at once and the
# jackpot saved.
source "$(dirname "$0")/lib.sh"

play=$(folder play "${DATA_FILES[@]}")
write_jackpot "$play/jackpot.odf" 70000
rest=$(expect rest "$play")
start_game "$play"
wait_window
wait_startup
wait_picture "$rest" 10
kill -TERM "$GAME_PID"
wait_exit 0 3
[ "$(stat -c %s "$play/jackpot.odf")" -eq 8 ] || fail "jackpot.odf is not 8 bytes"
[ "$(jackpot_units "$play/jackpot.odf")" -eq 70000 ] || fail "jackpot saved as $(jackpot_units "$play/jackpot.odf")"
