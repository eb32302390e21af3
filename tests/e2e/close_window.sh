#!/usr/bin/env bash
# Closing the window (as a window manager's close button does) loses nothing.
#  1. During the start-up notes: the game finishes its start-up without sound
#     or waiting and saves its jackpot, ending with status 0 at once.
#  2. During a play, while the balls roll: the play is settled at once and
#     counted, so the saved jackpot has grown by 0.01.
source "$(dirname "$0")/lib.sh"

play=$(folder play "${DATA_FILES[@]}")
write_jackpot "$play/jackpot.odf" 5000000
picked=$(expect picked "$play" press "${card1_quick[@]}" 20)

step "closed during the start-up"
start_game "$play"
wait_window
"$QUORVA_WMCLOSE" "$GAME_WID" || fail "cannot send the close request"
wait_exit 0 3
step "ended $(since_window) s after the window appeared"
[ "$(stat -c %s "$play/jackpot.odf")" -eq 8 ] || fail "jackpot.odf is not 8 bytes"
[ "$(jackpot_units "$play/jackpot.odf")" -eq 5000000 ] || fail "jackpot saved as $(jackpot_units "$play/jackpot.odf")"

step "closed during a play"
start_game "$play"
wait_window
wait_startup
press "${card1_quick[@]}"
wait_until 30 "card 1's quick pick" quick_picked "$picked"
press "${play_button[@]}"
wait_until 10 "the play under way" play_begun "$picked"
"$QUORVA_WMCLOSE" "$GAME_WID" || fail "cannot send the close request"
wait_exit 0 3
[ "$(jackpot_units "$play/jackpot.odf")" -eq 5000100 ] || fail "jackpot saved as $(jackpot_units "$play/jackpot.odf")"
