#!/usr/bin/env bash
# The keys of a watch: Escape ends it at once; the right arrow goes on at
# once to the start of the next play (three of them: past both plays of the
# recording to its end, whose picture stays until a key); Space pauses a
# play halfway, its picture standing still, and goes on with it to the end.
source "$(dirname "$0")/lib.sh"

session=$(cd "$(dirname "$0")/.." && pwd)/windows/session-linux.txt
play=$(folder play "${DATA_FILES[@]}")
replay=$(folder replay "${DATA_FILES[@]}")
write_jackpot "$replay/jackpot.odf" 25000000
# The last picture, and the picture after the first play (the recording up
# to its check line).
(cd "$replay" && "$QUORVA" --replay "$session" --picture "$E2E_WORK/last-picture.png") ||
  fail "the recording does not replay"
first=$E2E_WORK/first-play.txt
sed -n '1,/^check 9 /p' "$session" >"$first"
write_jackpot "$replay/jackpot.odf" 25000000
(cd "$replay" && "$QUORVA" --replay "$first" --picture "$E2E_WORK/first-play.png") ||
  fail "the first play does not replay"

step "Escape during the start-up ends the watch"
start_game "$play" --watch "$session"
wait_window
type_key Escape
wait_exit 0 5

step "no session kept: nothing to watch"
rc=0
(cd "$play" && "$QUORVA" --watch) >"$E2E_WORK/none.out" 2>&1 || rc=$?
[ "$rc" = 1 ] && grep -q "no session is kept in $XDG_STATE_HOME/quorva/sessions" "$E2E_WORK/none.out" ||
  fail "with no session kept, --watch ended with status $rc: $(cat "$E2E_WORK/none.out")"

step "the right arrow three times in the last session kept: on to the end"
sessions=$XDG_STATE_HOME/quorva/sessions
(umask 077 && mkdir -p "$sessions")
echo "an older session" >"$sessions/2027-01-04_09-59-59.txt"
cp "$session" "$sessions/2027-01-04_10-00-00.txt"
start_game "$play" --watch
wait_window
type_key Right Right Right
wait_picture "$E2E_WORK/last-picture.png" 20
took=$(since_window)
[ "${took%.*}" -lt 20 ] || fail "the end came only $took s after the window"
sleep 1
kill -0 "$GAME_PID" 2>/dev/null || fail "the watch ended before a key"
type_key Escape
wait_exit 0 10

step "Space pauses the first play halfway, and goes on"
start_game "$play" --watch "$session"
wait_window
type_key Right
sleep 2.5
type_key space
sleep 1
shot "$E2E_WORK/paused-1.png"
sleep 3
shot "$E2E_WORK/paused-2.png"
[ "$(differs "$E2E_WORK/paused-1.png" "$E2E_WORK/paused-2.png")" = 0 ] || fail "the picture moved while paused"
[ "$(differs "$E2E_WORK/paused-1.png" "$E2E_WORK/first-play.png")" != 0 ] ||
  fail "the play was over before the pause"
type_key space
wait_picture "$E2E_WORK/last-picture.png" 60
type_key Escape
wait_exit 0 10

step "a recording the game does not follow: where, on the screen, until a key"
sed 's/^check 9 balls 6 /check 9 balls 7 /' "$session" >"$E2E_WORK/parted.txt"
start_game "$play" --watch "$E2E_WORK/parted.txt"
wait_window
type_key Right
wait_report "$play.err" 30
grep -q "parted.txt: line 33: the game's standing differs" "$play.err" || fail "the game said: $(cat "$play.err")"
wait_until 20 "the report and where it parted" report_and_advice
sleep 1
kill -0 "$GAME_PID" 2>/dev/null || fail "the watch ended before a key"
type_key x
wait_exit 3 10

step "closing the window ends the watch"
start_game "$play" --watch "$session"
wait_window
sleep 1
"$QUORVA_WMCLOSE" "$GAME_WID" || fail "cannot send the close request"
wait_exit 0 5
