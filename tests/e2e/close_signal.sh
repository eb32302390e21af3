#!/usr/bin/env bash
# close_signal.sh [SIGNAL]: the signal (TERM unless given) at the resting
# table, where the game sleeps with no timeout, closes the window: status 0
# and the jackpot saved. Alone it takes about a tenth of a second; the bound
# is loose, for a machine loaded far past its cores: that the idle game sets
# no timer of its own is asleep.sh's to show, so here only a game that never
# wakes, or waits for some timer of seconds, fails.
source "$(dirname "$0")/lib.sh"
signal=${1:-TERM}

play=$(folder play "${DATA_FILES[@]}")
write_jackpot "$play/jackpot.odf" 70000
rest=$(expect rest "$play")
start_game "$play"
wait_window
wait_startup
wait_picture "$rest" 10
sleep 1  # long enough for the game to sleep soundly, its sound device closed
sent=$(now_us)
kill -"$signal" "$GAME_PID"
wait_exit 0 10
took=$(($(now_us) - sent))
step "SIG$signal: ended after $((took / 1000)) ms"
[ "$took" -lt 4000000 ] || fail "SIG$signal took $((took / 1000)) ms to end the game"
[ "$(stat -c %s "$play/jackpot.odf")" -eq 8 ] || fail "jackpot.odf is not 8 bytes"
[ "$(jackpot_units "$play/jackpot.odf")" -eq 70000 ] || fail "jackpot saved as $(jackpot_units "$play/jackpot.odf")"
