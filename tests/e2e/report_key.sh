#!/usr/bin/env bash
# A save that fails after a play hurried by keys: the report is shown and
# stays, for the keys typed during the play were typed before it; a key
# pressed once it is up ends the game with status 1.
source "$(dirname "$0")/lib.sh"
: "${QUORVA_FAULTS_LIBRARY:?}"
# A program built with the sanitizers takes the library below it all the same.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

# report_up: whether last.png shows the report's text at the top.
report_up() { [ "$(count 7 "$E2E_WORK/last.png" 0 0 639 20)" -gt 100 ]; }

play=$(folder play "${DATA_FILES[@]}")
write_jackpot "$play/jackpot.odf" 25000000
rest=$(expect rest "$play")
# The first write of the jackpot file, the first play's save, fails.
LD_PRELOAD=$QUORVA_FAULTS_LIBRARY QUORVA_FAULTS=pwrite:1=EIO start_game "$play"
wait_window
wait_startup
wait_picture "$rest" 10

step "a quick pick and a play, hurried by keys"
press "${card1_quick[@]}"
for _ in 1 2 3 4 5 6; do
  sleep 0.3
  type_key x
done
press "${play_button[@]}"
for _ in 1 2 3 4 5 6; do
  sleep 0.3
  type_key x
done
wait_report "$play.err" 60
grep -q "Device I/O error in module jackpot" "$play.err" || fail "the report: $(cat "$play.err")"

step "the report stays until a key pressed after it"
wait_until 10 "the report on the screen" report_up
sleep 1.5
kill -0 "$GAME_PID" 2>/dev/null || fail "the report went at a key typed before it"
shot "$E2E_WORK/last.png"
report_up || fail "the report left the screen (see $E2E_WORK/last.png)"
type_key space
wait_exit 1 5
[ "$(jackpot_units "$play/jackpot.odf")" -eq 25000000 ] || fail "the jackpot file changed"
