#!/usr/bin/env bash
# A play hurried by keys whose save then fails (a read-only jackpot file;
# for root, whom Wine lets write whatever a file's mode, an immutable one):
# the report stays, for the keys typed during the play were typed before
# it, and a key pressed once it is up ends the game with status 1.
source "$(dirname "$0")/lib.sh"
CLEANUP='chattr -i "$E2E_WORK/play/jackpot.odf" 2>/dev/null; chmod -R u+w "$E2E_WORK"'
start_wm

play=$(folder play "${DATA_FILES[@]}")
write_jackpot "$play/jackpot.odf" 7000000
rest=$(expect rest "$play")
chmod a-w "$play/jackpot.odf"
if [ "$(id -u)" -eq 0 ]; then chattr +i "$play/jackpot.odf" || fail "cannot make the file immutable for root"; fi

# report_up: whether last.png shows the report's text at the top.
report_up() { [ "$(count 7 "$E2E_WORK/last.png" 0 0 639 20)" -gt 100 ]; }

start_game "$play"
wait_window 60
wait_startup
wait_picture "$rest" 20

step "a quick pick and a play, hurried by keys"
press "${card1_quick[@]}"
for _ in 1 2 3; do
  sleep 0.3
  type_key x
done
press "${play_button[@]}"
for _ in 1 2 3 4; do
  sleep 0.3
  type_key x
done
wait_report "$play.err" 60
grep -q "Path/File access error in module jackpot" "$play.err" || fail "the report: $(cat "$play.err")"

step "the report stays until a key pressed after it"
wait_until 20 "the report on the screen" report_up
sleep 1.5
kill -0 "$GAME_PID" 2>/dev/null || fail "the report went at a key typed before it"
shot "$E2E_WORK/last.png"
report_up || fail "the report left the screen (see $E2E_WORK/last.png)"
type_key space
wait_exit 1 30
[ "$(jackpot_units "$play/jackpot.odf")" -eq 7000000 ] || fail "the jackpot file changed"
