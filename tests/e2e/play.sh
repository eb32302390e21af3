#!/usr/bin/env bash
# A player's round in the window: card 2 switched on (the stake becomes
# "Bet $1.00"), a spot of card 1 picked and unpicked, both cards quick-picked,
# a play, Escape. After every action the window equals the headless game's
# picture for the same presses wherever the picture does not depend on the
# clock (the quick picks and the draw take their numbers from the time of
# day); there the labels and texts are checked instead. The jackpot file
# holds the old amount plus 0.01. With WANT_DEPTH set, the screen must have
# that many bits a pixel.
source "$(dirname "$0")/lib.sh"

play=$(folder play "${DATA_FILES[@]}")
write_jackpot "$play/jackpot.odf" 2500000

# The headless game, one more press at each step, 30 s apart on its clock
# (every action is over well within that).
events=()
snap_step() {
  events+=(press "$2" "$3" $((30 * (${#events[@]} / 4 + 1))))
  expect "$1" "$play" "${events[@]}" >/dev/null
}
rest=$(expect rest "$play")
snap_step card2-on "${card2_on[@]}"
snap_step picked "${card1_spot13[@]}"
snap_step unpicked "${card1_spot13[@]}"
snap_step quick2 "${card2_quick[@]}"
snap_step quick1 "${card1_quick[@]}"
snap_step played "${play_button[@]}"
on=$E2E_WORK/card2-on.png picked=$E2E_WORK/picked.png unpicked=$E2E_WORK/unpicked.png
quick2=$E2E_WORK/quick2.png quick1=$E2E_WORK/quick1.png played=$E2E_WORK/played.png
[ "$(differs "$rest" "$on" 518 78 598 100)" -gt 0 ] || fail "the headless stake did not change"

start_game "$play"
wait_window
wait_startup
wait_picture "$rest" 10
if [ -n "${WANT_DEPTH:-}" ]; then
  # On a screen of fewer colours the window shows some of the game's only
  # as the nearest it has: the screenshot as taken holds colours that are
  # not the game's, and taken back to them it equals the headless picture.
  [ "$SCREEN_DEPTH" = "$WANT_DEPTH" ] || fail "the screen has $SCREEN_DEPTH bits, not $WANT_DEPTH"
  convert "$E2E_WORK/root.png" -crop 640x480+$((X + PICTURE_X))+$((Y + PICTURE_Y)) +repage \
    -strip "PNG24:$E2E_WORK/as-shown.png"
  rc=0
  count 0 "$E2E_WORK/as-shown.png" >/dev/null 2>&1 || rc=$?
  [ "$rc" = 2 ] || fail "the window at $SCREEN_DEPTH bits shows only the game's own colours"
fi

step "card 2 on"
press "${card2_on[@]}"
wait_picture "$on" 20

step "spot 13 of card 1 picked and unpicked"
press "${card1_spot13[@]}"
wait_picture "$picked" 20
[ "$(labels 1 14 "$E2E_WORK/last.png")" = 13 ] || fail "card 1 shows the picks $(labels 1 14 "$E2E_WORK/last.png")"
press "${card1_spot13[@]}"
wait_picture "$unpicked" 20
[ -z "$(labels 1 14 "$E2E_WORK/last.png")" ] || fail "card 1 still shows a pick"

step "quick picks"
press "${card2_quick[@]}"
wait_picture "$quick2" 30 --except "${card2_spots[@]}"
picks2=$(labels 2 14 "$E2E_WORK/last.png")
press "${card1_quick[@]}"
wait_picture "$quick1" 30 --except "${card1_spots[@]}" "${card2_spots[@]}"
picks1=$(labels 1 14 "$E2E_WORK/last.png")
for picks in "$picks1" "$picks2"; do
  read -r -a spots <<<"$picks"
  [ "${#spots[@]}" -eq 6 ] || fail "a quick pick shows the picks '$picks'"
done
[ "$(labels 2 14 "$E2E_WORK/last.png")" = "$picks2" ] || fail "card 2's picks changed"
step "picks: card 1 $picks1, card 2 $picks2"

step "a play"
press "${play_button[@]}"
wait_until 60 "end of the play" play_over "$played"
last="$E2E_WORK/last.png"
[ "$(differs "$played" "$last" --except "${card1_spots[@]}" "${card2_spots[@]}" "${band[@]}" \
  "${bank_text[@]}" "${winnings_text[@]}")" = 0 ] || fail "the picture after the play differs from the headless one"
[ "$(count 2 "$last" 518 50 605 69)" -gt 0 ] || fail "no bank text"
[ "$(count 2 "$last" 494 235 639 262)" -gt 0 ] || fail "no jackpot text"
green=$(count 2 "$last" 1 208 490 266)
red=$(count 4 "$last" 1 208 490 266)
blue=$(count 1 "$last" 1 208 490 266)
band_pixels=$((490 * 59))
if [ "$green" -gt 0 ]; then
  [ $((green + blue)) -eq "$band_pixels" ] || fail "the band holds other colours beside a green message"
else
  [ "$red" -gt 0 ] && [ $((red + blue)) -eq "$band_pixels" ] || fail "no result message in the band"
fi
[ "$(labels 1 14 "$last")" = "$picks1" ] || fail "card 1 shows $(labels 1 14 "$last") after the play"
[ "$(labels 2 14 "$last")" = "$picks2" ] || fail "card 2 shows $(labels 2 14 "$last") after the play"

type_key Escape
wait_exit 0 10
units=$(jackpot_units "$play/jackpot.odf")
# A play adds 0.01; six matches pay the jackpot out and start it again at 1000.
[ "$units" -eq 2500100 ] || [ "$units" -eq 10000100 ] || fail "jackpot saved as $units"
