#!/usr/bin/env bash
# Letters typed into the window with Shift and with Caps Lock come to the
# game, and so into its recording, as the letters they make: Shift or Caps
# Lock alone an upper-case letter, both together a lower-case one; the
# modifier keys themselves are no keys of the game. The recording replays.
source "$(dirname "$0")/lib.sh"

start_wm
play=$(folder play "${DATA_FILES[@]}")
write_jackpot "$play/jackpot.odf" 5000000
replay=$(replay_folder "$play")
rest=$(expect rest "$play")
session=$E2E_WORK/session.txt

start_game "$play" --record "$session"
wait_window
wait_startup
wait_picture "$rest" 10
step "a, Shift+b, Caps Lock on, c, Shift+d, Caps Lock off, e, Escape"
for key in a shift+b Caps_Lock c shift+d Caps_Lock e; do
  type_key "$key"
  sleep 0.2
done
type_key Escape
wait_exit 0 10

codes=$(awk '$1 == "key" { print $3 }' "$session" | tr '\n' ' ')
step "the recorded key codes: $codes"
[ "$codes" = "97 66 67 100 101 27 " ] || fail "the recording holds the key codes $codes, not 97 66 67 100 101 27"

step "the replay"
rc=0
(cd "$replay" && "$QUORVA" --replay "$session") >"$E2E_WORK/replay.out" 2>&1 || rc=$?
[ "$rc" = 0 ] || fail "the replay ended with status $rc: $(cat "$E2E_WORK/replay.out")"
cmp "$play/jackpot.odf" "$replay/jackpot.odf" || fail "the jackpot files differ"
