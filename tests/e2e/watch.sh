#!/usr/bin/env bash
# A committed recording watched in the window: at its own pace it ends on the
# picture that --replay --picture gives of it, with the notes the replay
# lists (the same pitches in the same order), and the last picture stays
# until a key. The player's jackpot file, another amount than the
# recording's, is neither read nor written, and the watch keeps no session.
source "$(dirname "$0")/lib.sh"

session=$(cd "$(dirname "$0")/.." && pwd)/windows/session-linux.txt
play=$(folder play "${DATA_FILES[@]}")
write_jackpot "$play/jackpot.odf" 12345
cp "$play/jackpot.odf" "$E2E_WORK/jackpot-before.odf"
touch -d '2001-01-01' "$play/jackpot.odf"
replay=$(folder replay "${DATA_FILES[@]}")
write_jackpot "$replay/jackpot.odf" 25000000

rc=0
(cd "$replay" && "$QUORVA" --replay "$session" --picture "$E2E_WORK/replayed.png" \
  --notes "$E2E_WORK/notes.txt") >"$E2E_WORK/replay.out" 2>&1 || rc=$?
[ "$rc" = 0 ] || fail "the replay ended with status $rc: $(cat "$E2E_WORK/replay.out")"

capture_sound
start_game "$play" --watch "$session"
wait_window
step "the watch plays at its pace: the start-up's notes, two plays"
wait_picture "$E2E_WORK/replayed.png" 90
took=$(since_window)
step "the last picture after $took s"
[ "${took%.*}" -ge 20 ] || fail "the watch took only $took s: not at the session's pace"
sleep 2
kill -0 "$GAME_PID" 2>/dev/null || fail "the watch ended before a key"
shot "$E2E_WORK/still.png"
[ "$(differs "$E2E_WORK/replayed.png" "$E2E_WORK/still.png")" = 0 ] || fail "the last picture did not stay"
type_key x
wait_exit 0 10
exec 3>&-
sleep 0.5

window_pitches >"$E2E_WORK/window-pitches.txt"
cut -d' ' -f2 "$E2E_WORK/notes.txt" >"$E2E_WORK/replay-pitches.txt"
window=($(cat "$E2E_WORK/window-pitches.txt"))
replayed=($(cat "$E2E_WORK/replay-pitches.txt"))
[ "${#window[@]}" -eq "${#replayed[@]}" ] ||
  fail "the watch sounded ${#window[@]} notes, the replay ${#replayed[@]}"
[ "${#window[@]}" -gt 30 ] || fail "only ${#window[@]} notes"
for i in "${!window[@]}"; do
  d=$((window[i] - replayed[i]))
  [ "${d#-}" -le 2 ] || fail "note $((i + 1)): the watch sounded ${window[i]} Hz, the replay ${replayed[i]} Hz"
done

cmp "$play/jackpot.odf" "$E2E_WORK/jackpot-before.odf" || fail "the watch wrote the jackpot file"
[ "$(stat -c %Y "$play/jackpot.odf")" = "$(date -d '2001-01-01' +%s)" ] || fail "the jackpot file was touched"
[ ! -e "$XDG_STATE_HOME/quorva/sessions" ] || fail "the watch kept a session: $(ls "$XDG_STATE_HOME/quorva/sessions")"
step "${#window[@]} notes, the last picture alike, the jackpot file untouched"
