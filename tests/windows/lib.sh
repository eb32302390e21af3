# Shared by the Windows tests: the window tests' library (tests/e2e/lib.sh,
# and with it the table of press points, tests/press_points.csv) with the game being
# quorva.exe under Wine, in the X server the case runs in
# (tests/windows/run.sh gives every case its own server and its own Wine
# prefix, so one case's Wine never draws on another's display).
#
# Beside the window tests' settings the runner hands over:
#   QUORVA_EXE     the Windows program
#   QUORVA_NATIVE  the Linux game, for the replays it is held against
#   WINEPREFIX     this case's Wine prefix
#
# Under Wine the window is focused before keys are sent, and the keys go to
# the focused window (xdotool key without --window): Wine reads keys from its
# focus, not from events sent to a window.
: "${QUORVA_EXE:?}" "${QUORVA_NATIVE:?}" "${WINEPREFIX:?}"
export WINEDEBUG=-all
# No installer of Wine's own runs (they would ask to download): the game
# needs neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
QUORVA="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/wine.sh"
QUORVA_WM=openbox
export QUORVA QUORVA_WM

source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

# The case ends as a window test ends (its window manager stopped), with what
# the case asked to be undone (CLEANUP, a command) undone, and its prefix's
# Wine ended: every program of it gone, its server ended, before the X server
# goes.
CLEANUP=
end_test() {
  stop_wm
  [ -z "$CLEANUP" ] || eval "$CLEANUP" || true
  timeout 30 wineserver -w 2>/dev/null || wineserver -k 2>/dev/null || true
}

# focus: the game's window gets the keyboard, as a click on its title would
# give it: until the X server's focus is on it (on a busy machine Wine may
# take seconds to take it), then a moment more for Wine to hand it on.
focus() {
  local deadline=$((SECONDS + 30))
  while :; do
    xdotool windowactivate --sync "$GAME_WID" 2>/dev/null || xdotool windowfocus "$GAME_WID" 2>/dev/null || true
    [ "$(xdotool getwindowfocus 2>/dev/null)" != "$GAME_WID" ] || break
    [ $SECONDS -lt $deadline ] || fail "the game's window does not take the keyboard"
    sleep 0.2
  done
  sleep 0.3
}

type_key() {
  focus
  xdotool key "$@"
}

# client_size_case SCALE: the game started on this case's screen opens its
# window at SCALE, its client area exactly the picture at that scale, the
# picture filling it pixel for pixel as the headless game draws it.
client_size_case() {
  start_wm
  local play rest
  play=$(folder play "${DATA_FILES[@]}")
  rest=$(expect rest "$play")
  start_game "$play"
  wait_window 60
  sleep 1  # the frame's size known to Wine, the window as it stays
  geometry
  [ "$WIDTH" -eq $((640 * $1)) ] && [ "$HEIGHT" -eq $((480 * $1)) ] ||
    fail "the window's client area is ${WIDTH}x${HEIGHT}, not $((640 * $1))x$((480 * $1))"
  wait_startup
  wait_picture "$rest" 20
  type_key Escape
  wait_exit 0 30
}

# recorded_round_folders: for a recorded round that reaches the jackpot, the
# folder play (its jackpot 2500.0000), its fresh copy replay, and the
# headless game's pictures of it at rest (rest), after card 1's quick pick
# (quick) and after a play (played).
recorded_round_folders() {
  play=$(folder play "${DATA_FILES[@]}")
  write_jackpot "$play/jackpot.odf" 25000000
  replay=$(replay_folder "$play")
  rest=$(expect rest "$play")
  quick=$(expect quick "$play" press "${card1_quick[@]}" 30)
  played=$(expect played "$play" press "${card1_quick[@]}" 30 press "${play_button[@]}" 60)
}

# linux_replay_ends_as PICTURE: the round recorded in session.txt, replayed
# by the Linux game in the folder replay, ends with status 0 in PICTURE and
# with play's jackpot file, a jackpot the play has changed.
linux_replay_ends_as() {
  local rc=0
  (cd "$replay" && "$QUORVA_NATIVE" --replay "$E2E_WORK/session.txt" --picture "$E2E_WORK/replayed.png") \
    >"$E2E_WORK/replay.out" 2>&1 || rc=$?
  [ "$rc" = 0 ] || fail "the Linux replay ended with status $rc: $(cat "$E2E_WORK/replay.out")"
  [ "$(differs "$1" "$E2E_WORK/replayed.png")" = 0 ] ||
    fail "the Linux replay's picture differs from $(basename "$1")"
  cmp "$play/jackpot.odf" "$replay/jackpot.odf" || fail "the jackpot files differ"
  [ "$(jackpot_units "$play/jackpot.odf")" -ne 25000000 ] || fail "the play did not reach the jackpot"
}

# second_game_refused FOLDER FIRST_WID: a second game started in FOLDER while
# the first (its window FIRST_WID) plays shows the report "Permission denied"
# in a window of its own (its standard error in FOLDER.err) and ends with
# status 1 after a key.
second_game_refused() {
  start_game "$1"
  wait_report "$1.err" 30
  grep -q "Permission denied" "$1.err" || fail "the second game reported: $(cat "$1.err")"
  wait_window 60
  [ "$GAME_WID" != "$2" ] || fail "the second game's report is in the first game's window"
  type_key space
  wait_exit 1 30
}

# first_game_plays_on PID WID LOG QUICK JACKPOT: the first game (its process,
# window and log) takes card 1's quick pick (the picture QUICK) and saves
# 300.0000 into JACKPOT at Escape.
first_game_plays_on() {
  GAME_PID=$1 GAME_WID=$2 GAME_LOG=$3
  press "${card1_quick[@]}"
  wait_picture "$4" 40 --except "${card1_spots[@]}"
  type_key Escape
  wait_exit 0 30
  [ "$(jackpot_units "$5")" -eq 3000000 ] || fail "jackpot saved as $(jackpot_units "$5")"
}
