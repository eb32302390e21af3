#!/usr/bin/env bash
# close.sh [session]: ending the Windows program from outside loses nothing.
# The window's close button during a play, while the balls roll (or, with
# "session", the end of the session: log-off, shut-down, as Wine's wineboot
# --end-session makes it): the play is settled at once and counted, so the
# saved jackpot has grown by 0.01.
source "$(dirname "$0")/lib.sh"
start_wm

play=$(folder play "${DATA_FILES[@]}")
write_jackpot "$play/jackpot.odf" 5000000
picked=$(expect picked "$play" press "${card1_quick[@]}" 20)

# play_then COMMAND: a quick pick and a play, closed half a second into the
# roll by the command; status 0 within 5 s and the play counted.
play_then() {
  write_jackpot "$play/jackpot.odf" 5000000
  start_game "$play"
  wait_window 60
  wait_startup
  press "${card1_quick[@]}"
  wait_picture "$picked" 40 --except "${card1_spots[@]}"
  press "${play_button[@]}"
  sleep 0.5
  eval "$1" || fail "cannot send the close request ($1)"
  wait_exit 0 15
  [ "$(jackpot_units "$play/jackpot.odf")" -eq 5000100 ] || fail "jackpot saved as $(jackpot_units "$play/jackpot.odf")"
}

if [ "${1:-}" = session ]; then
  step "the end of the session during a play"
  play_then 'wineboot --end-session'
else
  step "the close button during a play"
  play_then '"$QUORVA_WMCLOSE" "$GAME_WID"'
fi
