#!/usr/bin/env bash
# The installed game run as the menu runs it, inside an X server with a
# window manager (run by tests/e2e/xrun.sh): the desktop entry's Exec line in
# a clean environment, with a home folder that holds no data, from a private
# root that holds the unpacked package (sandbox.sh). For each case: the
# table drawn from the installed data files, a quick pick and one play,
# Escape; the jackpot, from no file (0.00, which the play resets to 1000.00
# and then raises by 0.01), holds 1000.01 in its one right place and nothing
# else was written. Then as nobody (when run as root), with no home folder,
# with a read-only XDG_DATA_HOME, with a read-only jackpot file and with a
# save folder others may write: the report at start, its picture holding the
# advice, and status 1 after a key.
#
# installed.sh CASE runs one case (each a CTest test of its own, side by side
# with the others), installed.sh all of them, one after another.
#
# Besides xrun.sh's E2E_WORK and lib.sh's programs: PACKAGE_ROOT, the
# unpacked package, and PACKAGE_INSTALLED_CASES (optional), the cases the
# build runs, which must be the cases here.
source "$(dirname "$0")/../e2e/lib.sh"
: "${PACKAGE_ROOT:?}"
sandbox=$(dirname "$0")/sandbox.sh

desktop=$PACKAGE_ROOT/usr/share/applications/quorva.desktop
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[ -n "$exec_line" ] && [ -n "$wm_class" ] || fail "the desktop entry has no Exec or StartupWMClass"
[ "$exec_line" = /usr/games/quorva ] || fail "the desktop entry runs '$exec_line'"

step "a window manager"
mkdir -p "$E2E_WORK/wm-home"
HOME=$E2E_WORK/wm-home openbox --sm-disable >"$E2E_WORK/openbox.log" 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "openbox did not start"

# The table as the headless game draws it from the installed data, with no
# jackpot file.
rest=$(expect rest "$PACKAGE_ROOT/usr/share/games/quorva")

# A desktop session's own folder for its programs' sockets and such.
runtime=$E2E_WORK/runtime
mkdir -p -m 0700 "$runtime"

# play_once NAME FOLDER [VARIABLE=VALUE...]: the game started in FOLDER from
# the Exec line, in a clean environment as a desktop session gives it (with
# the variables given); the table, a quick pick of card 1, a play, Escape.
play_once() {
  local name=$1 dir=$2
  shift 2
  GAME_LOG=$E2E_WORK/$name
  (cd "$dir" && exec env -i HOME="$home" DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-}" \
    XDG_RUNTIME_DIR="$runtime" PATH=/usr/local/bin:/usr/bin:/bin:/usr/games "$@" \
    "$sandbox" "$PACKAGE_ROOT" "$E2E_WORK" -- sh -c "exec $exec_line") \
    >"$GAME_LOG.out" 2>"$GAME_LOG.err" &
  GAME_PID=$!
  GAME_WID=
  local deadline=$((SECONDS + 30))
  while [ -z "$GAME_WID" ]; do
    kill -0 "$GAME_PID" 2>/dev/null || fail "$name: the game ended before its window appeared"
    [ $SECONDS -lt $deadline ] || fail "$name: no window of the class $wm_class after 30 s"
    GAME_WID=$(xdotool search --onlyvisible --classname "^$wm_class\$" 2>/dev/null | head -n 1 || true)
    sleep 0.1
  done
  WINDOW_AT=$(now_us)
  geometry
  xprop -id "$GAME_WID" WM_CLASS | grep -qx "WM_CLASS(STRING) = \"$wm_class\", \"$wm_class\"" ||
    fail "$name: the window's class is $(xprop -id "$GAME_WID" WM_CLASS)"
  # Read whole before it is searched: grep -q stops at the first line, and
  # the rest of the icon's picture would meet a closed pipe.
  local icon
  icon=$(xprop -id "$GAME_WID" _NET_WM_ICON 2>&1) || true
  grep -q 'Icon (64 x 64)' <<<"$icon" || fail "$name: the window has no icon"
  wait_startup
  step "$name: the table"
  wait_picture "$rest" 10
  cp "$E2E_WORK/last.png" "$E2E_WORK/$name-table.png"
  step "$name: a quick pick and a play"
  press 43 93
  six_picks() { [ "$("$QUORVA_PNGCMP" --labels 1 14 "$E2E_WORK/last.png" | wc -w)" -eq 6 ]; }
  wait_until 30 "six picks on card 1" six_picks
  press 558 437
  # Over when the winnings are written (in green, colour 2) and the Play
  # button is raised again as it rests.
  play_over() {
    [ "$(differs "$rest" "$E2E_WORK/last.png" 505 415 613 462)" = 0 ] &&
      [ "$(count 2 "$E2E_WORK/last.png" 518 129 602 149)" -gt 0 ]
  }
  wait_until 60 "the end of the play" play_over
  cp "$E2E_WORK/last.png" "$E2E_WORK/$name-played.png"
  type_key Escape
  wait_exit 0 10
  [ ! -s "$GAME_LOG.err" ] || fail "$name: the game wrote to standard error: $(cat "$GAME_LOG.err")"
  [ ! -s "$GAME_LOG.out" ] || fail "$name: the game wrote to standard output: $(cat "$GAME_LOG.out")"
}

# written FOLDER: every file and folder under FOLDER, one a line, but the
# kept sessions' folder (see kept_one).
written() { (cd "$1" && find . -mindepth 1 -not -path './.local/state' -not -path './.local/state/*' | sort); }

# kept_one HOME: the game kept itself as one session in HOME's state folder.
kept_one() {
  local n
  n=$(find "$1/.local/state/quorva/sessions" -type f -name '*.txt' 2>/dev/null | wc -l)
  [ "$n" = 1 ] || fail "$n sessions kept in $1/.local/state/quorva/sessions"
}

# expect_jackpot FILE
expect_jackpot() {
  [ -f "$1" ] || fail "no $1"
  [ "$(jackpot_units "$1")" = 10000100 ] || fail "$1 holds $(jackpot_units "$1") units, not 1000.01"
}

installed_menu() {
  step "from the menu: the jackpot in ~/.local/share/quorva"
  home=$E2E_WORK/home-menu
  mkdir -p "$home"
  play_once menu "$home"
  expect_jackpot "$home/.local/share/quorva/jackpot.odf"
  [ "$(stat -c %a "$home/.local/share/quorva")" = 700 ] || fail "~/.local/share/quorva has mode $(stat -c %a "$home/.local/share/quorva")"
  [ "$(written "$home")" = "$(printf './.local\n./.local/share\n./.local/share/quorva\n./.local/share/quorva/jackpot.odf')" ] ||
    fail "the home folder holds $(written "$home")"
  kept_one "$home"
}

installed_xdg() {
  step "with XDG_DATA_HOME: the jackpot in \$XDG_DATA_HOME/quorva"
  home=$E2E_WORK/home-xdg
  mkdir -p "$home/data"
  play_once xdg "$home" XDG_DATA_HOME="$home/data"
  expect_jackpot "$home/data/quorva/jackpot.odf"
  [ "$(written "$home")" = "$(printf './.local\n./data\n./data/quorva\n./data/quorva/jackpot.odf')" ] ||
    fail "the home folder holds $(written "$home")"
  kept_one "$home"
}

installed_data_folder() {
  step "in a folder of data files: the jackpot there, nothing in the home folder but the session"
  home=$E2E_WORK/home-folder
  mkdir -p "$home"
  game_dir=$(folder data-folder "${DATA_FILES[@]}")
  play_once folder "$game_dir"
  expect_jackpot "$game_dir/jackpot.odf"
  [ "$(written "$home")" = ./.local ] || fail "the home folder holds $(written "$home")"
  kept_one "$home"
  [ "$(written "$game_dir" | wc -l)" = 5 ] || fail "the data folder holds $(written "$game_dir")"
}

# report_once NAME FOLDER WHAT ADVICE [VARIABLE=VALUE...]: the game started as
# play_once starts it, as nobody when this runs as root, shows the report
# "WHAT in module jackpot" at once, with ADVICE on standard error and a line
# of advice on its screen below the report; a key ends it with status 1.
report_once() {
  local name=$1 dir=$2 what=$3 advice=$4
  shift 4
  local as=()
  if [ "$(id -u)" -eq 0 ]; then
    as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    cp "${XAUTHORITY:-/dev/null}" "$E2E_WORK/nobody.xauth" 2>/dev/null || : >"$E2E_WORK/nobody.xauth"
    chmod 0644 "$E2E_WORK/nobody.xauth"
  fi
  local own_runtime=$E2E_WORK/runtime-$name
  mkdir -p -m 0700 "$own_runtime"
  [ "$(id -u)" -ne 0 ] || chown 65534:65534 "$own_runtime"
  GAME_LOG=$E2E_WORK/$name
  (cd "$dir" && exec env -i HOME="$home" DISPLAY="$DISPLAY" \
    XAUTHORITY="$([ "$(id -u)" -eq 0 ] && echo "$E2E_WORK/nobody.xauth" || echo "${XAUTHORITY:-}")" \
    XDG_RUNTIME_DIR="$own_runtime" PATH=/usr/local/bin:/usr/bin:/bin:/usr/games "$@" \
    "$sandbox" "$PACKAGE_ROOT" "$E2E_WORK" -- "${as[@]}" sh -c "exec $exec_line") \
    >"$GAME_LOG.out" 2>"$GAME_LOG.err" &
  GAME_PID=$!
  GAME_WID=
  step "$name: the report"
  wait_report "$GAME_LOG.err" 30
  grep -qx "$what in module jackpot" "$GAME_LOG.err" || fail "$name: the report: $(cat "$GAME_LOG.err")"
  grep -qF "$advice" "$GAME_LOG.err" || fail "$name: the advice: $(cat "$GAME_LOG.err")"
  local deadline=$((SECONDS + 30))
  while [ -z "$GAME_WID" ]; do
    [ $SECONDS -lt $deadline ] || fail "$name: no window of the class $wm_class"
    GAME_WID=$(xdotool search --onlyvisible --classname "^$wm_class\$" 2>/dev/null | head -n 1 || true)
    sleep 0.1
  done
  step "$name: the report and its advice on the screen"
  wait_until 20 "$name: the report and its advice on the screen" report_and_advice
  type_key space
  wait_exit 1 10
}

installed_no_home() {
  step "no home folder: the report at start, with its advice"
  home=/nonexistent
  report_once no-home "$E2E_WORK" "Path not found" "start the game with XDG_DATA_HOME set"
}

installed_read_only_data() {
  step "a read-only XDG_DATA_HOME: the report at start, with its advice"
  home=$E2E_WORK/home-read-only
  mkdir -p "$home/data"
  chmod 0555 "$home/data"
  report_once read-only-data "$home" "Path not found" "$home/data/quorva/jackpot.odf is missing" \
    XDG_DATA_HOME="$home/data"
}

installed_read_only_file() {
  step "a read-only jackpot file: the report at start, before a play"
  home=$E2E_WORK/home-read-only-file
  mkdir -p -m 0700 "$home/data/quorva"
  write_jackpot "$home/data/quorva/jackpot.odf" 7000000
  chmod 0444 "$home/data/quorva/jackpot.odf"
  [ "$(id -u)" -ne 0 ] || chown -R 65534:65534 "$home"
  report_once read-only-file "$home" "Path/File access error" "$home/data/quorva/jackpot.odf cannot be read" \
    XDG_DATA_HOME="$home/data"
  [ "$(jackpot_units "$home/data/quorva/jackpot.odf")" -eq 7000000 ] || fail "the read-only jackpot file changed"
}

installed_MendRefusedSaveFolderOnTheScreen() {
  step "a save folder others may write: refused on the screen at start, nothing of it read"
  home=$E2E_WORK/home-shared-folder
  mkdir -p "$home/data/quorva"
  chmod 0777 "$home/data/quorva"
  write_jackpot "$home/data/quorva/jackpot.odf" 7000000
  [ "$(id -u)" -ne 0 ] || chown -R 65534:65534 "$home"
  report_once MendRefusedSaveFolderOnTheScreen "$home" "Path/File access error" \
    "quorva: $home/data/quorva can be written by other users; the game keeps its jackpot only where the player alone can write; to keep it elsewhere" \
    XDG_DATA_HOME="$home/data"
  [ "$(jackpot_units "$home/data/quorva/jackpot.odf")" -eq 7000000 ] || fail "the refused folder's jackpot file changed"
}

cases=$(declare -F | sed -n 's/^declare -f installed_//p' | sort)
if [ -n "${PACKAGE_INSTALLED_CASES:-}" ]; then
  [ "$cases" = "$(tr ' ' '\n' <<<"$PACKAGE_INSTALLED_CASES" | sort)" ] ||
    fail "the cases here, $(echo $cases), are not those the build runs, $PACKAGE_INSTALLED_CASES"
fi
if [ $# -gt 0 ]; then
  grep -qx "$1" <<<"$cases" || fail "no case $1 of $(echo $cases)"
  "installed_$1"
else
  for c in $cases; do "installed_$c"; done
fi
