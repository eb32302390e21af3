#!/usr/bin/env bash
# Every game in the window keeps its session: a game played and left in the
# window leaves one in $XDG_STATE_HOME/quorva/sessions (a folder of the
# player's alone) that replays with status 0, and the 21st session removes
# the oldest. A session that cannot be kept leaves the game playing, and
# says so once: a sessions folder that cannot be made, and a session whose
# lines stop going on disk halfway (a file size limit). The case "kept" or
# "failing" (the first argument) runs the first two or the last two.
source "$(dirname "$0")/lib.sh"

sessions=$XDG_STATE_HOME/quorva/sessions
play=$(folder play "${DATA_FILES[@]}")
write_jackpot "$play/jackpot.odf" 25000000
replay=$(replay_folder "$play")
rest=$(expect rest "$play")
quick1=$(expect quick1 "$play" press "${card1_quick[@]}" 30)

kept() {
step "twenty sessions of earlier games are there"
(umask 077 && mkdir -p "$sessions")
for i in $(seq -w 1 20); do echo "quorva recording 2" >"$sessions/2000-01-01_00-00-$i.txt"; done
echo "a note of the player's" >"$sessions/notes.txt"

step "a game: a quick pick, then Escape"
start_game "$play"
wait_window
wait_startup
wait_picture "$rest" 10
press "${card1_quick[@]}"
wait_picture "$quick1" 30 --except "${card1_spots[@]}"
type_key Escape
wait_exit 0 10
! grep -q '^quorva:' "$play.err" || fail "the game said: $(cat "$play.err")"
mapfile -t kept < <(cd "$sessions" && ls)
[ "${#kept[@]}" = 21 ] || fail "${#kept[@]} files in the sessions folder: ${kept[*]}"
[ ! -e "$sessions/2000-01-01_00-00-01.txt" ] || fail "the oldest session is still there"
[ -e "$sessions/2000-01-01_00-00-02.txt" ] || fail "the second oldest session is gone"
[ -e "$sessions/notes.txt" ] || fail "a file that is no session was removed"
new=$sessions/${kept[19]}
[[ ${kept[19]} == "$(date +%Y-%m-%d)_"*.txt ]] || fail "the new session is called ${kept[19]}"
tail -n 1 "$new" | grep -q '^end ' || fail "the session does not end with its end line: $(tail -n 1 "$new")"

step "the session replays"
rc=0
(cd "$replay" && "$QUORVA" --replay "$new") >"$E2E_WORK/replay.out" 2>&1 || rc=$?
[ "$rc" = 0 ] || fail "the session replayed with status $rc: $(cat "$E2E_WORK/replay.out")"
cmp "$play/jackpot.odf" "$replay/jackpot.odf" || fail "the replay's jackpot file differs"

step "--keep 0 keeps no session"
start_game "$play" --keep 0
wait_window
type_key Escape
wait_exit 0 20
[ "$(ls "$sessions" | wc -l)" = 21 ] || fail "--keep 0 changed the sessions folder: $(ls "$sessions")"

}

failing() {
step "a sessions folder that cannot be made: the game plays"
rm -rf "$XDG_STATE_HOME"
mkdir -p "$(dirname "$XDG_STATE_HOME")"
echo "not a folder" >"$XDG_STATE_HOME"
start_game "$play"
wait_window
wait_startup
press "${card1_quick[@]}"
wait_picture "$quick1" 30 --except "${card1_spots[@]}"
type_key Escape
wait_exit 0 10
[ "$(grep -c 'not kept as a session' "$play.err")" = 1 ] || fail "the game said: $(cat "$play.err")"

step "a session whose lines stop going on disk: the game plays, and says so once"
rm -f "$XDG_STATE_HOME"
GAME_LOG=$play
(cd "$play" && ulimit -f 1 && exec "$QUORVA") >"$play.out" 2>"$play.err" &
GAME_PID=$!
wait_window
wait_startup
geometry
for i in $(seq 100); do xdotool mousemove --window "$GAME_WID" $((PICTURE_X + 10 + i * 3)) $((PICTURE_Y + 300 + i % 2)); done
press "${card1_quick[@]}"
wait_picture "$quick1" 30 --except "${card1_spots[@]}"
type_key Escape
wait_exit 0 10
[ "$(grep -c 'cannot be written' "$play.err")" = 1 ] || fail "the game said: $(cat "$play.err")"
[ "$(stat -c %s "$sessions"/*.txt)" -le 1024 ] || fail "the session grew past the limit"
for made in "$XDG_STATE_HOME" "$XDG_STATE_HOME/quorva" "$sessions"; do
  [ "$(stat -c %a "$made")" = 700 ] || fail "the game made $made with mode $(stat -c %a "$made")"
done
}

case ${1:-} in
  kept) kept; step "kept, pruned, and replayed" ;;
  failing) failing; step "a session that fails leaves the game as it was" ;;
  *) fail "sessions.sh kept|failing" ;;
esac
