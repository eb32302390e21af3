#!/usr/bin/env bash
# The resting table sleeps: after the start-up, and again after a quick pick
# has sounded its notes, no thread of the game wakes for seconds on end (the
# sound device closes after a moment of silence). The sound goes to SDL's
# dummy device, whose thread runs while it is open, as a real device's does.
source "$(dirname "$0")/lib.sh"

play=$(folder play "${DATA_FILES[@]}")
rest=$(expect rest "$play")
picked=$(expect picked "$play" press "${card1_quick[@]}" 20)

# wakeups: voluntary context switches of all the game's threads so far.
wakeups() { cat /proc/"$GAME_PID"/task/*/status | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n}'; }
# expect_asleep WHEN: no more than one wakeup in 3 s.
expect_asleep() {
  sleep 1.5  # the silence that closes the sound device
  local before after
  before=$(wakeups)
  sleep 3
  after=$(wakeups)
  step "$1: $((after - before)) wakeups in 3 s, $(ls /proc/"$GAME_PID"/task | wc -l) threads"
  [ $((after - before)) -le 1 ] || fail "$1: the game woke $((after - before)) times in 3 s"
}

start_game "$play"
wait_window
wait_startup
wait_picture "$rest" 10
expect_asleep "at rest after the start-up"
press "${card1_quick[@]}"
wait_until 30 "card 1's quick pick" quick_picked "$picked"
sleep 4  # the quick pick's notes end
expect_asleep "at rest after a quick pick"
type_key Escape
wait_exit 0 5
