#!/usr/bin/env bash
# Under openbox, whose frame adds a pixel each side, a title and a bottom
# edge, on a 1280x1024 screen: the window with its frame lies inside the
# screen's work area, so it opens at scale 1 (at scale 2 the frame would be
# 1282 pixels wide), its client area exactly 640 x 480.
source "$(dirname "$0")/lib.sh"

mkdir -p "$E2E_WORK/wm-home"
HOME=$E2E_WORK/wm-home openbox --sm-disable >"$E2E_WORK/openbox.log" 2>&1 &
WM_PID=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "openbox did not start"

play=$(folder play "${DATA_FILES[@]}")
rest=$(expect rest "$play")
start_game "$play"
wait_window
# The window as it stays: the frame told, the size chosen.
deadline=$((SECONDS + 10))
until extents=$(xprop -id "$GAME_WID" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p') && [ -n "$extents" ]; do
  [ $SECONDS -lt $deadline ] || fail "openbox gave the window no frame"
  sleep 0.1
done
sleep 1
geometry
IFS=', ' read -r left right top bottom <<<"$extents"
IFS=', ' read -r area_x area_y area_w area_h _ <<<"$(xprop -root _NET_WORKAREA | sed -n 's/.* = //p')"
step "client ${WIDTH}x${HEIGHT} at $X,$Y; frame $left $right $top $bottom; work area ${area_w}x${area_h} at $area_x,$area_y"
[ "$WIDTH" -eq 640 ] && [ "$HEIGHT" -eq 480 ] || fail "the client area is ${WIDTH}x${HEIGHT}, not 640x480"
[ $((X - left)) -ge "$area_x" ] && [ $((Y - top)) -ge "$area_y" ] &&
  [ $((X + WIDTH + right)) -le $((area_x + area_w)) ] && [ $((Y + HEIGHT + bottom)) -le $((area_y + area_h)) ] ||
  fail "the frame reaches out of the work area"
wait_startup
wait_picture "$rest" 20
type_key Escape
wait_exit 0 10
