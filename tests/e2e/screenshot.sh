#!/usr/bin/env bash
# F12 saves the game's own 640 x 480 picture, one pixel a pixel, at the next
# free number, in a window shown at scale 2: the file equals the headless
# game's picture of the same state, an older file of that name is left as
# it was, and a second F12 takes the next number.
source "$(dirname "$0")/lib.sh"

play=$(folder play "${DATA_FILES[@]}")
rest=$(expect rest "$play")
printf 'not ours' >"$play/quorva-0001.png"
start_game "$play"
wait_window
[ "$SCALE" -eq 2 ] || fail "the window shows scale $SCALE, not 2"
wait_startup
wait_picture "$rest" 10

step "F12"
type_key F12
wait_file "$play/quorva-0002.png" 10
sleep 0.2
[ "$(differs "$rest" "$play/quorva-0002.png")" = 0 ] || fail "quorva-0002.png is not the resting table"
# Its header: 640 x 480, 8 bits a pixel, indexed colours.
header=$(od -An -v -t u1 -j 16 -N 10 "$play/quorva-0002.png" | tr -s ' ')
[ "$header" = " 0 0 2 128 0 0 1 224 8 3" ] || fail "quorva-0002.png has the header$header"
[ "$(cat "$play/quorva-0001.png")" = "not ours" ] || fail "quorva-0001.png was overwritten"

step "F12 again"
type_key F12
wait_file "$play/quorva-0003.png" 10
sleep 0.2
cmp -s "$play/quorva-0002.png" "$play/quorva-0003.png" || fail "the second screenshot differs"
grep -q '^Screenshot quorva-0003.png$' "$play.out" || fail "the name was not printed: $(cat "$play.out")"

type_key Escape
wait_exit 0 10
