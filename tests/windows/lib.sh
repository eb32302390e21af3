# Shared by the Windows tests: the window tests' library (tests/e2e/lib.sh)
# with the game being quorva.exe under Wine, in the X server the case runs in
# (scripts/windows-test.sh gives every case its own server and its own Wine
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

# The case ends with its window manager stopped, what the case asked to be
# undone (CLEANUP, a command) undone, and its prefix's Wine ended: every
# program of it gone, its server ended, before the X server goes.
CLEANUP=
WM_PID=
end_case() {
  [ -z "$WM_PID" ] || kill "$WM_PID" 2>/dev/null || true
  [ -z "$CLEANUP" ] || eval "$CLEANUP" || true
  timeout 30 wineserver -w 2>/dev/null || wineserver -k 2>/dev/null || true
}
trap end_case EXIT

# start_wm: the window manager, ended with the case.
start_wm() {
  "$QUORVA_WM" >/dev/null 2>&1 &
  WM_PID=$!
  local _
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  fail "the window manager did not start"
}

# focus: the game's window gets the keyboard, as a click on its title would
# give it; Wine takes a moment more to hand its focus on.
focus() {
  xdotool windowactivate --sync "$GAME_WID" 2>/dev/null || xdotool windowfocus "$GAME_WID" 2>/dev/null || true
  sleep 0.3
}

type_key() {
  focus
  xdotool key "$@"
}

# geometry, as in the window tests' library, with the window's place on the
# screen as the X server reports it: under a window manager that frames its
# windows, xdotool counts the frame's offset twice.
geometry() {
  local line
  while read -r line; do
    case $line in
      "Absolute upper-left X:"*) X=${line##* } ;;
      "Absolute upper-left Y:"*) Y=${line##* } ;;
      "Width:"*) WIDTH=${line##* } ;;
      "Height:"*) HEIGHT=${line##* } ;;
    esac
  done < <(xwininfo -id "$GAME_WID")
  SCALE=$((WIDTH / 640 < HEIGHT / 480 ? WIDTH / 640 : HEIGHT / 480))
  [ "$SCALE" -ge 1 ] || fail "window of ${WIDTH}x${HEIGHT}"
  PICTURE_X=$(((WIDTH - 640 * SCALE) / 2))
  PICTURE_Y=$(((HEIGHT - 480 * SCALE) / 2))
}

# wait_window, as in the window tests' library, with every condition of the
# search required: a case may have two games' windows on the screen.
wait_window() {
  local deadline=$((SECONDS + ${1:-20}))
  while [ $SECONDS -lt $deadline ]; do
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before its window appeared"
    GAME_WID=$(xdotool search --all --onlyvisible --pid "$GAME_PID" --name '^Quorva$' 2>/dev/null | head -n 1 || true)
    if [ -n "$GAME_WID" ]; then
      WINDOW_AT=$(now_us)
      geometry
      return 0
    fi
    sleep 0.1
  done
  fail "no window after ${1:-20} s"
}
