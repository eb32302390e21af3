#!/usr/bin/env bash
# On a 1280x1024 screen, under a window manager: the window opens at scale 2,
# every game pixel an exact 2x2 square, and a press lands on the game pixel
# under the mouse. Alt+Enter puts the picture on the whole screen, still at
# scale 2 and centred between black bands, where presses still land; a
# second Alt+Enter brings the window back. Escape then ends the game at once:
# the Enters of Alt+Enter never reached the game.
source "$(dirname "$0")/lib.sh"

start_wm

play=$(folder play "${DATA_FILES[@]}")
rest=$(expect rest "$play")
on=$(expect card2-on "$play" press "${card2_on[@]}" 20)
off=$(expect card2-off "$play" press "${card2_on[@]}" 20 press "${card2_on[@]}" 40)
start_game "$play"
wait_window
[ "$SCALE" -eq 2 ] && [ "$WIDTH" -eq 1280 ] && [ "$HEIGHT" -eq 960 ] ||
  fail "window of ${WIDTH}x${HEIGHT} on a 1280x1024 screen"
wait_startup
wait_picture "$rest" 10

step "nearest-neighbour squares"
differing=$(squares "$rest")
[ "$differing" = 0 ] || fail "$differing window pixels differ from the picture drawn at scale 2"

step "a press at scale 2"
press "${card2_on[@]}"
wait_picture "$on" 20

step "fullscreen"
type_key alt+Return
wait_size 1280 1024
[ "$SCALE" -eq 2 ] && [ "$PICTURE_Y" -eq 32 ] || fail "scale $SCALE at $PICTURE_X,$PICTURE_Y"
wait_picture "$on" 10
bands=$(convert "$E2E_WORK/root.png" \( -clone 0 -crop 1280x32+0+0 \) \( -clone 0 -crop 1280x32+0+992 \) \
  -delete 0 -append -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)
[ "$bands" = 0 ] || fail "the bands above and below the picture are not black"
press "${card2_on[@]}"
wait_picture "$off" 20

step "back to the window"
type_key alt+Return
wait_size 1280 960
wait_picture "$off" 10
type_key Escape
wait_exit 0 3
