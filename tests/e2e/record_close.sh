#!/usr/bin/env bash
# A recorded session whose window is closed during a play (as a window
# manager's close button does): the window settles the play at once, without
# its remaining notes, and saves the jackpot. Its recording says where the
# close came, so the replay leaves out the same notes and ends with the same
# jackpot file. (A note the close cut just as it began may leave no sound at
# all; the window may then have one note fewer than the replay, at the end.)
source "$(dirname "$0")/lib.sh"

capture_sound

play=$(folder play "${DATA_FILES[@]}")
write_jackpot "$play/jackpot.odf" 5000000
replay=$(replay_folder "$play")
picked=$(expect picked "$play" press "${card1_quick[@]}" 20)
session=$E2E_WORK/session.txt

start_game "$play" --record "$session"
wait_window
wait_startup
press "${card1_quick[@]}"
wait_until 30 "card 1's quick pick" quick_picked "$picked"
step "a play, closed while its balls roll"
press "${play_button[@]}"
wait_until 10 "the play under way" play_begun "$picked"
sleep 1.5  # among the balls' notes
"$QUORVA_WMCLOSE" "$GAME_WID" || fail "cannot send the close request"
wait_exit 0 3
exec 3>&-
sleep 0.5
grep -q '^close ' "$session" || fail "the recording holds no close"
tail -n 1 "$session" | grep -q '^end ' || fail "the recording does not end with its end line"

step "the replay"
rc=0
(cd "$replay" && "$QUORVA" --replay "$session" --notes "$E2E_WORK/notes.txt") >"$E2E_WORK/replay.out" 2>&1 || rc=$?
[ "$rc" = 0 ] || fail "the replay ended with status $rc: $(cat "$E2E_WORK/replay.out")"
cmp "$play/jackpot.odf" "$replay/jackpot.odf" || fail "the jackpot files differ"
[ "$(jackpot_units "$replay/jackpot.odf")" -eq 5000100 ] || fail "the play was not counted"

window=($(window_pitches))
replayed=($(cut -d' ' -f2 "$E2E_WORK/notes.txt"))
short=$((${#replayed[@]} - ${#window[@]}))
[ "$short" -eq 0 ] || [ "$short" -eq 1 ] ||
  fail "the window sounded ${#window[@]} notes, the replay ${#replayed[@]}"
# Without the close, the play would sound six ball notes and six of its replay.
[ "${#replayed[@]}" -lt 44 ] || fail "the replay sounded all ${#replayed[@]} notes of the play"
for i in "${!window[@]}"; do
  d=$((window[i] - replayed[i]))
  [ "${d#-}" -le 2 ] || fail "note $((i + 1)): the window sounded ${window[i]} Hz, the replay ${replayed[i]} Hz"
done
step "${#window[@]} notes in the window, ${#replayed[@]} in the replay"
