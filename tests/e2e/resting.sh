#!/usr/bin/env bash
# The resting table and the jackpot file across runs.
#  1. A fresh folder, and no sound device at all: the window shows the
#     picture the headless game draws after its start-up, pixel for pixel;
#     Escape typed at once is read when the start-up notes are over, which
#     keep their time in silence; status 0 and an 8-byte jackpot file.
#  2. The same folder, its jackpot file holding an amount: the window shows
#     that amount; Escape at the resting table ends the game at once and
#     saves the amount unchanged.
source "$(dirname "$0")/lib.sh"

step "a fresh folder, no sound device"
play=$(folder play "${DATA_FILES[@]}")
rest=$(expect rest "$play")
SDL_AUDIODRIVER=none start_game "$play"
wait_window
[ "$SCALE" -eq 1 ] || fail "scale $SCALE on an 800x600 screen"
wait_picture "$rest" 20
type_key Escape
wait_exit 0 20
startup_was_read "$(since_window)" "$play"
[ "$(jackpot_units "$play/jackpot.odf")" -eq 0 ] || fail "a fresh jackpot saved as $(jackpot_units "$play/jackpot.odf")"

step "the same folder, its jackpot at 1234.5678"
write_jackpot "$play/jackpot.odf" 12345678
rest=$(expect rest-jackpot "$play")
[ "$(differs "$E2E_WORK/rest.png" "$rest" 494 230 639 270)" -gt 0 ] ||
  fail "the headless game shows no other jackpot text"
start_game "$play"
wait_window
wait_startup
wait_picture "$rest" 10
type_key Escape
wait_exit 0 3
[ "$(jackpot_units "$play/jackpot.odf")" -eq 12345678 ] || fail "jackpot saved as $(jackpot_units "$play/jackpot.odf")"
