#!/usr/bin/env bash
# The settings file beside the data: the window's title says what is not
# classic, in Windows' own text ("Quorva — brisk, sound off"), and F5 writes
# the sound back on into the file (its temporary file renamed over it, the
# key the game does not know kept).
source "$(dirname "$0")/lib.sh"
start_wm
export LC_ALL=C.UTF-8  # xprop's text in UTF-8

play=$(folder play "${DATA_FILES[@]}")
settings=$play/settings.ini
printf '[quorva]\r\nfriend = kept\r\npace = brisk\r\nsound = off\r\n' >"$settings"
title() { xprop -id "$GAME_WID" -notype _NET_WM_NAME | sed 's/^[^"]*"//; s/"$//'; }

WINDOW_SEARCH=(--class 'quorva')
start_game "$play"
wait_window 60
[ "$(title)" = "Quorva — brisk, sound off" ] || fail "the title is $(title)"
sleep 1  # a window just shown may not take keys yet
type_key F5
deadline=$((SECONDS + 10))
until grep -q '^sound = on$' "$settings"; do
  [ $SECONDS -lt $deadline ] || fail "after F5 the file holds: $(cat "$settings")"
  sleep 0.2
done
[ "$(title)" = "Quorva — brisk" ] || fail "after F5 the title is $(title)"
grep -q '^friend = kept$' "$settings" || fail "the key the game does not know is gone: $(cat "$settings")"
[ ! -e "$settings.tmp" ] || fail "the temporary file is left"
type_key Escape
wait_exit 0 30
