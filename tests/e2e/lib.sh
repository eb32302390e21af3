# Shared by the window tests, each of which runs inside its own X server
# (see xrun.sh): prepare play folders, start the real game, find its window,
# take screenshots, press, type and wait for the picture the headless game
# draws for the same actions.
#
# The build hands over, in the environment:
#   QUORVA QUORVA_SNAP QUORVA_PNGCMP QUORVA_WMCLOSE QUORVA_WM QUORVA_TONES
#                                                     the programs
#   QUORVA_DATA                                       the folder of data files
#   E2E_WORK                                          this test's own folder
set -euo pipefail

: "${QUORVA:?}" "${QUORVA_SNAP:?}" "${QUORVA_PNGCMP:?}" "${QUORVA_WMCLOSE:?}" "${QUORVA_WM:?}" "${QUORVA_TONES:?}"
: "${QUORVA_DATA:?}" "${E2E_WORK:?}"
mkdir -p "$E2E_WORK"
SCREEN_DEPTH=24
if [ -n "${DISPLAY:-}" ]; then
  # Parallel servers can trip over each other's display numbers; a server
  # this test cannot use makes xrun.sh start the test again.
  xdpyinfo >/dev/null 2>&1 || { echo "-- no usable X server at $DISPLAY" >&2; exit 1; }
  touch "$E2E_WORK/.started"
  SCREEN_DEPTH=$(xdpyinfo | awk '/depth of root window/ { print $5 }')
fi

source "$(dirname "${BASH_SOURCE[0]}")/../data_files.sh"

source "$(dirname "${BASH_SOURCE[0]}")/../press_points.sh"
# Parts of the picture that the clock decides, as quorva_pngcmp boxes (X1 Y1
# X2 Y2, in game pixels): the spots of cards 1 and 2 (a quick pick's picks),
# the message band and the bank's and winnings' texts (a play's draw).
card1_spots=(72 24 233 195)
card2_spots=(317 24 478 196)
band=(0 204 497 270)
bank_text=(510 45 639 75)
winnings_text=(510 125 639 155)
# The ring the window draws round the place where the keys put the pointer
# (over its picture, never in the game's), as the four boxes of its sides
# for --except: ring_round X1 Y1 X2 Y2 for the place's box. Round card 1's
# Quick Pick, round spot 11 of card 1.
ring_round() {
  echo "$(($1 - 6)) $(($2 - 6)) $(($3 + 6)) $(($2 - 1))" "$(($1 - 6)) $(($4 + 1)) $(($3 + 6)) $(($4 + 6))" \
       "$(($1 - 6)) $(($2 - 6)) $(($1 - 1)) $(($4 + 6))" "$(($3 + 1)) $(($2 - 6)) $(($3 + 6)) $(($4 + 6))"
}
read -r -a ring_quick1 <<<"$(ring_round 22 74 65 113)"
read -r -a ring_spot11 <<<"$(ring_round 72 94 105 126)"

GAME_PID=
GAME_WID=
GAME_LOG=
SCALE=1      # window pixels per game pixel, and where in the window the
PICTURE_X=0  # picture starts, kept up to date by geometry
PICTURE_Y=0
WINDOW_AT=0  # when the window appeared, in microseconds

fail() {
  echo "FAIL: $*" >&2
  if [ -n "$GAME_LOG" ] && [ -s "$GAME_LOG.err" ]; then
    echo "--- the game's standard error:" >&2
    grep -v '^ALSA lib' "$GAME_LOG.err" >&2 || true
  fi
  if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then kill -KILL "$GAME_PID" || true; fi
  exit 1
}

step() { echo "-- $*"; }

# folder NAME FILE...: a fresh folder under the work folder holding the named
# data files; prints its path.
folder() {
  local dir="$E2E_WORK/$1"
  shift
  rm -rf "$dir"
  mkdir -p "$dir"
  local f
  for f in "$@"; do cp "$QUORVA_DATA/$f" "$dir/"; done
  echo "$dir"
}

# replay_folder PLAY: a fresh folder "replay" holding the data files and a
# copy of PLAY's jackpot file, for a recording made in PLAY to replay in;
# prints its path.
replay_folder() {
  local dir
  dir=$(folder replay "${DATA_FILES[@]}")
  cp "$1/jackpot.odf" "$dir/jackpot.odf"
  echo "$dir"
}

# jackpot_units FILE: the 8 bytes of a jackpot file as a signed integer of
# 1/10000 units, little-endian.
jackpot_units() {
  local bytes i value=0
  read -r -a bytes <<<"$(od -An -v -t u1 -N 8 "$1")"
  [ "${#bytes[@]}" -eq 8 ] || fail "$1 holds ${#bytes[@]} bytes, not 8"
  for i in 7 6 5 4 3 2 1 0; do value=$(((value << 8) | bytes[i])); done
  echo "$value"
}

# write_jackpot FILE UNITS
write_jackpot() {
  local units=$2 i escaped=
  for i in 0 1 2 3 4 5 6 7; do
    escaped+=$(printf '\\%03o' $(((units >> (8 * i)) & 255)))
  done
  printf "$escaped" >"$1"
}

# expect NAME FOLDER [EVENT...]: the picture the headless game draws in a copy
# of FOLDER (its data files and jackpot file) after the events, as NAME.png in
# the work folder. The copy keeps the original untouched.
expect() {
  local name=$1 from=$2
  shift 2
  local dir="$E2E_WORK/expect-$name"
  rm -rf "$dir"
  mkdir -p "$dir"
  cp -p "$from"/* "$dir/" 2>/dev/null || true
  local rc=0
  (cd "$dir" && "$QUORVA_SNAP" "$E2E_WORK/$name.png" "$@") >"$dir.out" 2>&1 || rc=$?
  [ "$rc" -le 1 ] || fail "quorva_snap $name: $(cat "$dir.out")"
  echo "$E2E_WORK/$name.png"
}

# start_wm: a window manager for this X server, able to make windows
# fullscreen; it ends with the test (end_test).
WM_PID=
start_wm() {
  "$QUORVA_WM" >"$E2E_WORK/wm.log" 2>&1 &
  WM_PID=$!
  local _
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  fail "the window manager did not start"
}

stop_wm() { [ -z "$WM_PID" ] || kill "$WM_PID" 2>/dev/null || true; }

# end_test: run as the test ends, however it ends.
end_test() { stop_wm; }
trap end_test EXIT

# start_game FOLDER [OPTION...]: starts the real game in FOLDER with the
# options; its output goes to FOLDER.out and FOLDER.err.
start_game() {
  GAME_LOG=$1
  local dir=$1
  shift
  (cd "$dir" && exec "$QUORVA" "$@") >"$dir.out" 2>"$dir.err" &
  GAME_PID=$!
  GAME_WID=
}

# startup_was_read TOOK FOLDER: a game sent Escape at once ended TOOK
# seconds (since_window) after its window appeared: once the start-up's 20
# notes of 0.5 s were over, and not much later; its jackpot file in FOLDER
# has its 8 bytes.
startup_was_read() {
  step "ended $1 s after the window appeared"
  [ "${1%.*}" -ge 9 ] || fail "the start-up notes took only $1 s"
  [ "${1%.*}" -lt 14 ] || fail "Escape was read only $1 s after the window appeared"
  [ "$(stat -c %s "$2/jackpot.odf")" -eq 8 ] || fail "jackpot.odf is not 8 bytes"
}

# wait_file PATH SECONDS: waits until the file is there.
wait_file() {
  local deadline=$((SECONDS + $2))
  until [ -e "$1" ]; do
    [ $SECONDS -lt $deadline ] || fail "no $(basename "$1") after $2 s"
    sleep 0.1
  done
}

# wait_window [SECONDS]: waits until the game's window is on the screen, and
# notes when. Every condition of the search is required: a test may have two
# games' windows on the screen. WINDOW_SEARCH is what else the window holds
# (xdotool reads no title but one in Latin-1: a title of more asks for the
# class).
WINDOW_SEARCH=(--name '^Quorva$')
wait_window() {
  local deadline=$((SECONDS + ${1:-20}))
  while [ $SECONDS -lt $deadline ]; do
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before its window appeared"
    GAME_WID=$(xdotool search --all --onlyvisible --pid "$GAME_PID" "${WINDOW_SEARCH[@]}" 2>/dev/null | head -n 1 || true)
    if [ -n "$GAME_WID" ]; then
      WINDOW_AT=$(now_us)
      geometry
      return 0
    fi
    sleep 0.1
  done
  fail "no window after ${1:-20} s"
}

now_us() { echo "${EPOCHREALTIME/./}"; }

# since_window: seconds (with tenths) since the window appeared.
since_window() {
  local us=$(($(now_us) - WINDOW_AT))
  printf '%d.%d' $((us / 1000000)) $((us / 100000 % 10))
}

# wait_startup: waits for the start-up to be over. The window opens with the
# first of its notes and the picture does not change meanwhile (the panels
# show the table as it rests), so only the clock tells: 20 notes of 0.5 s,
# and some room.
wait_startup() {
  local left=$((WINDOW_AT + 11500000 - $(now_us)))
  [ "$left" -le 0 ] || sleep "$((left / 1000000)).$(printf '%06d' $((left % 1000000)))"
}

# geometry: X, Y, WIDTH and HEIGHT of the game's window on the screen, and
# where the picture lies in it: the largest whole scale that fits, centred.
# The place is the X server's (under a window manager that frames its
# windows, xdotool counts the frame's offset twice).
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

# wait_size WIDTH HEIGHT: waits up to 15 s for the window to take that size
# (on a busy machine a window manager, or Wine, may take seconds to carry out
# a switch).
wait_size() {
  local deadline=$((SECONDS + 15))
  while :; do
    geometry
    [ "$WIDTH" -eq "$1" ] && [ "$HEIGHT" -eq "$2" ] && return 0
    [ $SECONDS -lt $deadline ] || break
    sleep 0.1
  done
  fail "the window is ${WIDTH}x${HEIGHT}, not $1x$2"
}

# shot OUT: a screenshot of the game's picture, cropped to where the window
# shows it and brought back to 640 x 480 game pixels (the window shows each
# as a SCALE x SCALE square); the whole screen stays in root.png.
shot() {
  geometry
  local root="$E2E_WORK/root.png"
  import -window root "$root"
  local -a resize=()
  [ "$SCALE" -eq 1 ] || resize=(-sample 640x480!)
  local -a colours=()
  if [ "$SCREEN_DEPTH" != 24 ]; then
    # The screen shows each of the game's colours as the nearest it has;
    # the screenshot takes it back to the nearest of the game's.
    [ -e "$E2E_WORK/palette.ppm" ] || "$QUORVA_PNGCMP" --palette "$E2E_WORK/palette.ppm"
    colours=(+dither -remap "$E2E_WORK/palette.ppm")
  fi
  convert "$root" -crop "$((640 * SCALE))x$((480 * SCALE))+$((X + PICTURE_X))+$((Y + PICTURE_Y))" \
    +repage "${resize[@]}" "${colours[@]}" -strip "PNG24:$1"
}

# differs A B [BOX] [--except BOX...]: the number of differing pixels, as
# quorva_pngcmp counts them (a BOX is X1 Y1 X2 Y2).
differs() { "$QUORVA_PNGCMP" "$@" || true; }

# count COLOUR PNG [X1 Y1 X2 Y2]: the number of pixels of that colour.
count() { "$QUORVA_PNGCMP" --count "$@"; }

# wait_picture EXPECTED SECONDS [BOX] [--except BOX...]: takes screenshots
# until they equal the expected picture (in the box, leaving out the boxes
# after --except, as quorva_pngcmp compares); the last screenshot stays as
# last.png.
wait_picture() {
  local expected=$1 seconds=$2
  shift 2
  local deadline=$((SECONDS + seconds)) last="$E2E_WORK/last.png" differing
  while :; do
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended while waiting for $(basename "$expected")"
    shot "$last"
    differing=$(differs "$expected" "$last" "$@")
    [ "$differing" = 0 ] && return 0
    [ $SECONDS -lt $deadline ] ||
      fail "after $seconds s, $differing pixels still differ from $(basename "$expected") (see $last)"
    sleep 0.3
  done
}

# wait_until SECONDS WHAT COMMAND...: takes screenshots (as last.png) until
# the command, run after each, succeeds.
wait_until() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  while :; do
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended while waiting for $what"
    shot "$E2E_WORK/last.png"
    "$@" && return 0
    [ $SECONDS -lt $deadline ] || fail "after $seconds s still no $what (see $E2E_WORK/last.png)"
    sleep 0.3
  done
}

# wait_report ERR SECONDS: waits until the game's standard error (the file
# ERR) holds the report's prompt, the game still running meanwhile.
wait_report() {
  local deadline=$((SECONDS + $2))
  until grep -q "Hit any key to return to system" "$1" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "no report after $2 s: $(cat "$1" 2>/dev/null)"
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended without its report: $(cat "$1" 2>/dev/null)"
    sleep 0.2
  done
}

# pointer_round_folders: for a round recorded by the keyboard or a pad, the
# folder play (its jackpot 2500.0000), its fresh copy replay, the recording's
# path session, and the headless game's pictures at rest (rest) and after
# card 1's quick pick (quick1).
pointer_round_folders() {
  play=$(folder play "${DATA_FILES[@]}")
  write_jackpot "$play/jackpot.odf" 25000000
  replay=$(replay_folder "$play")
  session=$E2E_WORK/session.txt
  rest=$(expect rest "$play")
  quick1=$(expect quick1 "$play" press "${card1_quick[@]}" 30)
}

# report_and_advice: whether last.png shows the game's report at the top
# and the installed game's line of advice below it (the window may be on the
# screen some time before Wine or a loaded X server has painted it). For
# wait_until 20 "the report and its advice" report_and_advice.
report_and_advice() {
  [ "$(count 7 "$E2E_WORK/last.png" 0 0 639 20)" -gt 100 ] &&
    [ "$(count 7 "$E2E_WORK/last.png" 0 40 639 70)" -gt 100 ]
}

# labels CARD COLOUR PNG: the numbers of the card's spots with labels in that
# colour.
labels() {
  local entry out=()
  for entry in $("$QUORVA_PNGCMP" --labels "$@"); do out+=("${entry%%:*}"); done
  echo "${out[*]}"
}

# quick_picked PICKED: whether last.png shows card 1's quick pick over, as in
# the headless game's picture PICKED: six spots picked (their numbers come
# from the clock) and the rest of the table the same, the Quick Pick button
# raised again. The table before the press differs from PICKED only in its
# spots, so this does not pass before a loaded machine has taken the press.
# For wait_until 30 "card 1's quick pick" quick_picked PICKED.
quick_picked() {
  local picks
  picks=($(labels 1 14 "$E2E_WORK/last.png"))
  [ "${#picks[@]}" -eq 6 ] && [ "$(differs "$1" "$E2E_WORK/last.png" --except "${card1_spots[@]}")" = 0 ]
}

# play_begun PICKED: whether last.png shows a play under way on the table of
# the headless game's picture PICKED: its bank box written again, the bet
# taken, the surest sign on the screen that the game is inside the play (the
# whole table compared was once seen to differ with no play begun, on a
# heavily loaded server). For wait_until 10 "the play under way" play_begun
# PICKED, so that a close meant for the play does not come before a loaded
# machine has begun it.
play_begun() {
  [ "$(differs "$1" "$E2E_WORK/last.png" 518 50 605 75)" != 0 ]
}

# play_over PLAYED: whether the play shown in last.png is over, as in the
# headless game's picture PLAYED: the Play button raised again and the
# winnings written. For wait_until 60 "the end of the play" play_over PLAYED.
play_over() {
  [ "$(differs "$1" "$E2E_WORK/last.png" 505 415 613 462)" = 0 ] &&
    [ "$(count 2 "$E2E_WORK/last.png" 518 129 602 149)" -gt 0 ]
}

# squares EXPECTED: the number of the window's pixels (in root.png, as the
# last shot took it) that differ from the game's picture EXPECTED drawn at
# the window's scale, every game pixel a SCALE x SCALE square.
squares() {
  convert "$1" -sample "$((SCALE * 100))%" "PNG24:$E2E_WORK/expected-squares.png"
  convert "$E2E_WORK/root.png" -crop "$((640 * SCALE))x$((480 * SCALE))+$((X + PICTURE_X))+$((Y + PICTURE_Y))" \
    +repage -strip "PNG24:$E2E_WORK/squares.png"
  compare -metric AE "$E2E_WORK/expected-squares.png" "$E2E_WORK/squares.png" null: 2>&1 || true
}

# press X Y: moves the mouse to the game's pixel (X, Y) and presses the left
# button there.
press() {
  geometry
  local wx=$((PICTURE_X + $1 * SCALE + SCALE / 2)) wy=$((PICTURE_Y + $2 * SCALE + SCALE / 2))
  xdotool mousemove --window "$GAME_WID" "$wx" "$wy" click 1
}

# type_key NAME...: types keys (xdotool names) into the game's window.
type_key() {
  xdotool windowfocus "$GAME_WID" 2>/dev/null || true
  xdotool key "$@"
}

# no_ring: the mouse moves onto the table's right panel, where nothing
# changes, which takes away the ring the keys' place has.
no_ring() {
  geometry
  xdotool mousemove --window "$GAME_WID" $((PICTURE_X + 600 * SCALE + SCALE / 2)) $((PICTURE_Y + 300 * SCALE + SCALE / 2))
  sleep 0.3
}

# pointer_at X Y: the window's pointer is on the game's pixel (X, Y).
pointer_at() {
  geometry
  local want_x=$((X + PICTURE_X + $1 * SCALE + SCALE / 2)) want_y=$((Y + PICTURE_Y + $2 * SCALE + SCALE / 2))
  local _ line
  for _ in $(seq 30); do
    line=$(xdotool getmouselocation)
    [[ $line == "x:$want_x y:$want_y "* ]] && return 0
    sleep 0.1
  done
  fail "the pointer is at ${line%% screen*}, not on ($1, $2): x:$want_x y:$want_y"
}

# replays_as_window SESSION REPLAY PLAY: the recording SESSION replayed
# without a window in the folder REPLAY ends with status 0, its last picture
# the window's last (window.png in the work folder) and its jackpot file
# PLAY's.
replays_as_window() {
  local session=$1 replay=$2 play=$3 rc=0 differing
  (cd "$replay" && "$QUORVA" --replay "$session" --picture "$E2E_WORK/replayed.png") \
    >"$E2E_WORK/replay.out" 2>&1 || rc=$?
  [ "$rc" = 0 ] || fail "the replay ended with status $rc: $(cat "$E2E_WORK/replay.out")"
  differing=$(differs "$E2E_WORK/window.png" "$E2E_WORK/replayed.png")
  [ "$differing" = 0 ] || fail "the replay's last picture differs in $differing pixels from the window's"
  cmp "$play/jackpot.odf" "$replay/jackpot.odf" || fail "the jackpot files differ"
}

# wait_exit WANT SECONDS: waits for the game to end and checks its exit
# status.
wait_exit() {
  local deadline=$(($(now_us) + $2 * 1000000))
  while kill -0 "$GAME_PID" 2>/dev/null; do
    [ "$(now_us)" -lt $deadline ] || fail "the game still runs after $2 s"
    sleep 0.05
  done
  local rc=0
  wait "$GAME_PID" || rc=$?
  GAME_PID=
  [ "$rc" = "$1" ] || fail "exit status $rc, expected $1"
}

# The window's sound as one stream of 16-bit samples at $rate a second in
# $E2E_WORK/sound.raw: every time the sound device opens it writes on into
# the same pipe. Close descriptor 3 (exec 3>&-) when the game has ended.
rate=48000
capture_sound() {
  exec 3> >(cat >"$E2E_WORK/sound.raw")
  export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/fd/3
}

# The pitches of the notes in $E2E_WORK/sound.raw, one a line.
window_pitches() { "$QUORVA_TONES" "$E2E_WORK/sound.raw" "$rate" | cut -d' ' -f3; }
