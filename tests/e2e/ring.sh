#!/usr/bin/env bash
# The keys' place outlined, in a window at scale 2: after Right and Down
# (card 1's Quick Pick) a ring round that place is on the window's picture,
# there alone, while F12's picture is the game's own, unchanged; a Right
# moves the ring on to a spot; a mouse move takes it away and the window shows the
# game's picture exactly again.
source "$(dirname "$0")/lib.sh"

play=$(folder play "${DATA_FILES[@]}")
rest=$(expect rest "$play")
xdotool mousemove 0 0
start_game "$play"
wait_window
[ "$SCALE" -eq 2 ] || fail "the window shows scale $SCALE, not 2"
wait_startup
wait_picture "$rest" 10

# ringed X1 Y1 X2 Y2: the window's picture (at its own pixels, as root.png
# holds it) differs from the game's in the box round a place and nowhere
# else, and by a ring's worth of pixels.
ringed() {
  shot "$E2E_WORK/last.png"
  local all inside
  all=$(squares "$rest")
  convert "$E2E_WORK/expected-squares.png" -fill black -draw "rectangle $(($1 * 2)),$(($2 * 2)) $(($3 * 2)),$(($4 * 2))" \
    "PNG24:$E2E_WORK/expected-out.png"
  convert "$E2E_WORK/squares.png" -fill black -draw "rectangle $(($1 * 2)),$(($2 * 2)) $(($3 * 2)),$(($4 * 2))" \
    "PNG24:$E2E_WORK/squares-out.png"
  inside=$(compare -metric AE "$E2E_WORK/expected-out.png" "$E2E_WORK/squares-out.png" null: 2>&1 || true)
  step "the window differs from the game's picture in $all pixels, $inside of them outside ($*)"
  [ "$inside" = 0 ] && [ "$all" -gt 300 ]
}

step "Right, Down: card 1's Quick Pick, ringed"
type_key Right Down
pointer_at 43 93
wait_until 10 "the ring round Quick Pick" ringed 10 60 80 130
cp "$E2E_WORK/root.png" "$E2E_WORK/ring.png"
type_key F12
wait_file "$play/quorva-0001.png" 10
sleep 0.2
[ "$(differs "$rest" "$play/quorva-0001.png")" = 0 ] || fail "F12's picture holds the ring"

step "Right: the ring moves on, to a spot of card 1"
type_key Right
wait_until 10 "the ring round a spot" ringed 66 18 239 201

step "a mouse move: no ring"
geometry
xdotool mousemove --window "$GAME_WID" $((PICTURE_X + 600 * SCALE)) $((PICTURE_Y + 300 * SCALE))
unringed() { [ "$(squares "$rest" || true)" = 0 ]; }
wait_until 10 "the ring gone" unringed
type_key Escape
wait_exit 0 10
