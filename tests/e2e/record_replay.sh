#!/usr/bin/env bash
# A session in the window, recorded with --record and driven as a player
# would: a quick pick (with F12 typed during it), a spot press, card 2 on, a
# refused play, quick picks, an accepted play, F12, Escape. Replayed without
# a window, in a folder holding the same jackpot file, it gives the picture
# of the window's last screenshot, the notes the window sounded (the same
# pitches in the same order) and the same jackpot file, byte for byte.
source "$(dirname "$0")/lib.sh"

capture_sound


play=$(folder play "${DATA_FILES[@]}")
write_jackpot "$play/jackpot.odf" 25000000
replay=$(replay_folder "$play")
session=$E2E_WORK/session.txt

# The headless game's pictures for the same presses, 30 s apart on its clock,
# to tell when each action in the window is over (NAME.png, one more press
# each).
events=()
snap_step() {
  events+=(press "$2" "$3" $((30 * (${#events[@]} / 4 + 1))))
  expect "$1" "$play" "${events[@]}" >/dev/null
}
rest=$(expect rest "$play")
snap_step quick1 "${card1_quick[@]}"
snap_step spot "${card1_spot13[@]}"
snap_step card2-on "${card2_on[@]}"
snap_step refused "${play_button[@]}"
snap_step quick2 "${card2_quick[@]}"
snap_step quick1-again "${card1_quick[@]}"
snap_step played "${play_button[@]}"
quick1=$E2E_WORK/quick1.png on=$E2E_WORK/card2-on.png refused=$E2E_WORK/refused.png
quick2=$E2E_WORK/quick2.png quick1again=$E2E_WORK/quick1-again.png played=$E2E_WORK/played.png

start_game "$play" --record "$session"
wait_window
wait_startup
wait_picture "$rest" 10

step "a quick pick on card 1, F12 during it"
press "${card1_quick[@]}"
pressed=$(now_us)
sleep 1
type_key F12
wait_picture "$quick1" 30 --except "${card1_spots[@]}"
took=$((($(now_us) - pressed) / 100000))
# Six notes of 0.5 s, then six picks of a second's pause and a note each: a
# key of the game would have cut the pauses short.
[ "$took" -ge 110 ] || fail "the quick pick took $((took / 10)).$((took % 10)) s: F12 cut its pauses"
[ -e "$play/quorva-0001.png" ] || fail "no screenshot from F12"

step "a spot press on card 1"
press "${card1_spot13[@]}"
sleep 3  # a note, a second's pause, a note; the rest is the clock's
step "card 2 on"
press "${card2_on[@]}"
wait_picture "$on" 20 --except "${card1_spots[@]}"
step "a refused play"
press "${play_button[@]}"
wait_picture "$refused" 20 --except "${card1_spots[@]}"
step "quick picks on cards 2 and 1"
press "${card2_quick[@]}"
wait_picture "$quick2" 30 --except "${card1_spots[@]}" "${card2_spots[@]}"
press "${card1_quick[@]}"
wait_picture "$quick1again" 40 --except "${card1_spots[@]}" "${card2_spots[@]}"

step "an accepted play"
press "${play_button[@]}"
wait_until 60 "end of the play" play_over "$played"
sleep 0.5

step "F12 after the play, then Escape"
type_key F12
wait_file "$play/quorva-0002.png" 10
sleep 0.2
shot "$E2E_WORK/window.png"
[ "$(differs "$E2E_WORK/window.png" "$play/quorva-0002.png")" = 0 ] ||
  fail "the screenshot differs from the window"
type_key Escape
wait_exit 0 10
exec 3>&-
sleep 0.5

step "the recording"
[ "$(head -n 1 "$session")" = "quorva recording 2" ] || fail "the recording begins $(head -n 1 "$session")"
[ "$(grep -c '^check ' "$session")" -eq 2 ] || fail "$(grep -c '^check ' "$session") check lines, not 2"
tail -n 1 "$session" | grep -q '^end ' || fail "the recording does not end with its end line"
# F12 and the window's other keys reach no game buffer: Escape is the only key.
[ "$(grep '^key ' "$session" | cut -d' ' -f3 | sort -u)" = 27 ] ||
  fail "keys in the recording: $(grep '^key ' "$session" | tr '\n' ' ')"

step "the replay"
rc=0
(cd "$replay" && "$QUORVA" --replay "$session" --picture "$E2E_WORK/replayed.png" \
  --notes "$E2E_WORK/notes.txt") >"$E2E_WORK/replay.out" 2>&1 || rc=$?
[ "$rc" = 0 ] || fail "the replay ended with status $rc: $(cat "$E2E_WORK/replay.out")"
differing=$(differs "$play/quorva-0002.png" "$E2E_WORK/replayed.png")
[ "$differing" = 0 ] || fail "the replay's last picture differs in $differing pixels from the window's"
cmp "$play/jackpot.odf" "$replay/jackpot.odf" || fail "the jackpot files differ"
[ "$(jackpot_units "$replay/jackpot.odf")" -ne 25000000 ] || fail "the play did not reach the jackpot"

window_pitches >"$E2E_WORK/window-pitches.txt"
cut -d' ' -f2 "$E2E_WORK/notes.txt" >"$E2E_WORK/replay-pitches.txt"
window=($(cat "$E2E_WORK/window-pitches.txt"))
replayed=($(cat "$E2E_WORK/replay-pitches.txt"))
[ "${#window[@]}" -eq "${#replayed[@]}" ] ||
  fail "the window sounded ${#window[@]} notes, the replay ${#replayed[@]}"
[ "${#window[@]}" -gt 40 ] || fail "only ${#window[@]} notes"
for i in "${!window[@]}"; do
  d=$((window[i] - replayed[i]))
  [ "${d#-}" -le 2 ] || fail "note $((i + 1)): the window sounded ${window[i]} Hz, the replay ${replayed[i]} Hz"
done
step "${#window[@]} notes, the picture and the jackpot file alike"
