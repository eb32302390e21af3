#!/usr/bin/env bash
# A round by a game controller, recorded: SDL's virtual controller, plugged
# in while the game runs.
#  1. At rest with the controller plugged in and untouched, the game sleeps.
#  2. The D-pad steps the pointer (Right, Down: card 1's Quick Pick), A
#     presses there; the stick leant right drives the pointer right.
#  3. Pulled out, the controller leaves the game asleep; plugged in again,
#     it is the game's again: B ends the game as Escape does.
#  4. The recording replayed without a window gives the window's last
#     picture and its jackpot file.
source "$(dirname "$0")/lib.sh"
: "${QUORVA_PAD:?}"

pointer_round_folders

commands=$E2E_WORK/commands
rm -f "$commands"
mkfifo "$commands"
# pad COMMAND...: one command to the controller, and its answer awaited.
pad() {
  local done_before
  done_before=$(grep -c '^done' "$play.out" || true)
  echo "$*" >&4
  local _
  for _ in $(seq 50); do
    [ "$(grep -c '^done' "$play.out" || true)" -gt "$done_before" ] && return 0
    kill -0 "$GAME_PID" 2>/dev/null || return 0  # it ended the game
    sleep 0.1
  done
  fail "the controller did not take '$*'"
}
wakeups() { cat /proc/"$GAME_PID"/task/*/status | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n}'; }

xdotool mousemove 0 0
GAME_LOG=$play
(cd "$play" && exec "$QUORVA_PAD" --record "$session") <"$commands" >"$play.out" 2>"$play.err" &
GAME_PID=$!
exec 4>"$commands"
wait_window
wait_startup
wait_picture "$rest" 10
pad attach

step "at rest with the controller plugged in"
sleep 1.5
before=$(wakeups)
sleep 3
after=$(wakeups)
step "$((after - before)) wakeups in 3 s"
[ $((after - before)) -le 1 ] || fail "the game woke $((after - before)) times in 3 s with an idle controller"

step "D-pad Right, Down, A: a quick pick"
pad button right
pad button down
pointer_at 43 93
pad button a
wait_picture "$quick1" 30 --except "${card1_spots[@]}" "${ring_quick1[@]}"

step "the stick leant right"
pad stick 0.8 0
sleep 0.3
pad stick 0 0
geometry
line=$(xdotool getmouselocation)
moved_x=${line#x:}
moved_x=${moved_x%% *}
moved_y=${line#* y:}
moved_y=${moved_y%% *}
step "the pointer went to ${moved_x},${moved_y} on the screen"
[ "$moved_x" -gt $((X + PICTURE_X + 43 * SCALE + 20)) ] || fail "the stick did not move the pointer right"
[ "$moved_y" -eq $((Y + PICTURE_Y + 93 * SCALE + SCALE / 2)) ] || fail "the stick moved the pointer up or down"

step "pulled out, at rest, and plugged in again"
pad detach
sleep 1.5
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended when the controller was pulled out"
before=$(wakeups)
sleep 3
after=$(wakeups)
step "$((after - before)) wakeups in 3 s with the controller pulled out"
[ $((after - before)) -le 1 ] || fail "the game woke $((after - before)) times in 3 s after the controller went"
pad attach
sleep 0.5

step "B, on the controller plugged in again"
sleep 0.5
no_ring
shot "$E2E_WORK/window.png"
pad button b
wait_exit 0 10
exec 4>&-

step "the recording replayed"
replays_as_window "$session" "$replay" "$play"
