#!/usr/bin/env bash
# Alt+Enter under Wine. On this screen the window opens at scale 1 (scale 2
# would leave the desktop no room); Alt+Enter makes it cover the whole
# screen, its picture at the largest whole scale that fits, 2, every game
# pixel a 2x2 square, centred with black all round, the headless game's
# picture; a press still lands on its game pixel. A second Alt+Enter brings
# the window back at its own size and scale, and the Enters never reached the
# game: Escape then ends it at once.
# screen: 1400x980
source "$(dirname "$0")/lib.sh"
start_wm

play=$(folder play "${DATA_FILES[@]}")
rest=$(expect rest "$play")
on=$(expect card2-on "$play" press "${card2_on[@]}" 20)
start_game "$play"
wait_window 60
[ "$SCALE" -eq 1 ] && [ "$WIDTH" -eq 640 ] && [ "$HEIGHT" -eq 480 ] ||
  fail "window of ${WIDTH}x${HEIGHT} on a 1400x980 screen"
wait_startup
wait_picture "$rest" 20

step "fullscreen"
type_key alt+Return
wait_size 1400 980
[ "$X" -eq 0 ] && [ "$Y" -eq 0 ] || fail "the fullscreen window stands at $X,$Y"
[ "$SCALE" -eq 2 ] && [ "$PICTURE_X" -eq 60 ] && [ "$PICTURE_Y" -eq 10 ] ||
  fail "scale $SCALE at $PICTURE_X,$PICTURE_Y"
wait_picture "$rest" 10
# Wine may paint the black round the picture a moment after the picture.
black_around() {
  [ "$(convert "$E2E_WORK/root.png" -fill black -draw "rectangle 60,10 1339,969" \
    -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)" = 0 ]
}
wait_until 10 "black round the picture" black_around
cp "$E2E_WORK/root.png" "$E2E_WORK/fullscreen.png"
differing=$(squares "$rest")
[ "$differing" = 0 ] || fail "$differing screen pixels differ from the picture drawn at scale 2"
press "${card2_on[@]}"
wait_picture "$on" 20

step "back to the window"
type_key alt+Return
wait_size 640 480
[ "$SCALE" -eq 1 ] || fail "scale $SCALE back in the window"
wait_picture "$on" 10
type_key Escape
wait_exit 0 30
