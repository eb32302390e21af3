#!/usr/bin/env bash
# Keys during an action, under a window manager.
#  1. Alt+Enter is the window's own key and no key of the game: typed during
#     a quick pick it puts the window on the whole screen and leaves the
#     pick's one-second pauses whole.
#  2. Escape typed during a pause ends it at once and cuts the action's later
#     pauses; the action completes, the game ends with status 0 and the
#     jackpot is saved.
source "$(dirname "$0")/lib.sh"

start_wm
play=$(folder play "${DATA_FILES[@]}")
write_jackpot "$play/jackpot.odf" 3000000
rest=$(expect rest "$play")
picked=$(expect picked "$play" press "${card1_quick[@]}" 20)
start_game "$play"
wait_window
wait_startup
wait_picture "$rest" 10

step "Alt+Enter during a quick pick"
press "${card1_quick[@]}"
pressed=$(now_us)
type_key alt+Return
wait_size 800 600
# Over when the button is raised again; the picks come from the clock.
wait_picture "$picked" 30 --except "${card1_spots[@]}"
took=$((($(now_us) - pressed) / 100000))
step "the quick pick took $((took / 10)).$((took % 10)) s"
# Six notes of 0.5 s, then six picks of a second's pause and a note each.
[ "$took" -ge 110 ] || fail "the quick pick's pauses were cut short"

step "Escape during a pause"
# Switching card 1 off takes its six picks back, a second's pause each, then
# plays six notes of 0.5 s. Escape typed in the first pause ends that pause
# and leaves the others out; the notes keep their time.
press "${card1_on[@]}"
sleep 0.3
typed=$(now_us)
type_key Escape
wait_exit 0 15
took=$((($(now_us) - typed) / 100000))
step "ended $((took / 10)).$((took % 10)) s after Escape"
# Six notes are 3 s; the five pauses left, had they not been cut, would add
# 5 s more. The upper bound leaves room for a busy machine.
[ "$took" -ge 25 ] && [ "$took" -lt 65 ] || fail "the game ended $((took / 10)).$((took % 10)) s after Escape"
[ "$(jackpot_units "$play/jackpot.odf")" -eq 3000000 ] || fail "jackpot saved as $(jackpot_units "$play/jackpot.odf")"
