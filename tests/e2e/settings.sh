#!/usr/bin/env bash
# The settings file in the window: a brisk session with the sound off,
# recorded, its title saying so; F5 switches the sound on (the device opens
# only then) and writes the file, keeping a key the game does not know; F6
# keeps the recorded game's pace and writes the next game's. The recording names the pace and replays
# exactly: the same last picture, jackpot file and notes, at the brisk pace.
# A kept session names the brisk pace in its first line, as --record does,
# and F6 keeps its pace too, writing the next game's; a watch of the brisk session plays at its pace
# whatever the file says. Then F6 with keep = 0 (no recording) writes the
# classic pace back, and --classic plays the classic game whatever the file
# says, writing nothing.
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8  # the player's locale, in which the title's dash is a dash

capture_sound
play=$(folder play "${DATA_FILES[@]}")
write_jackpot "$play/jackpot.odf" 25000000
replay=$(replay_folder "$play")
session=$E2E_WORK/session.txt
settings=$play/settings.ini
printf '[quorva]\nfriend = kept\npace = brisk\nsound = off\n' >"$settings"
rest=$(expect rest "$play")
quick1=$(expect quick1 "$play" press "${card1_quick[@]}" 30)
played=$(expect played "$play" press "${card1_quick[@]}" 30 press "${play_button[@]}" 60)

title() { xprop -id "$GAME_WID" -notype _NET_WM_NAME | sed 's/^[^"]*"//; s/"$//'; }
setting() { sed -n "s/^$1 = //p" "$settings"; }
# eventually WHAT COMMAND...: the command succeeds within 10 s (a loaded
# machine may take a moment for a key to come through).
eventually() {
  local what=$1 deadline=$((SECONDS + 10))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || fail "$what"
    sleep 0.2
  done
}
titled() { [ "$(title)" = "$1" ]; }
set_to() { [ "$(setting "$1")" = "$2" ]; }

WINDOW_SEARCH=(--class '^quorva$')
start_game "$play" --record "$session"
wait_window
[ "$(title)" = "Quorva — brisk, sound off" ] || fail "the title is $(title)"
wait_picture "$rest" 10
sleep 3  # the brisk start-up: 20 notes of 0.125 s
[ ! -s "$E2E_WORK/sound.raw" ] || fail "the sound is off, yet the device played"

step "a brisk quick pick: about 3 s"
press "${card1_quick[@]}"
sleep 4
wait_picture "$quick1" 5 --except "${card1_spots[@]}"
step "F5: the sound on; F6: the pace stays while recording"
type_key F5
eventually "F5 wrote no sound = on into the file" set_to sound on
eventually "after F5 the title is not Quorva — brisk" titled "Quorva — brisk"
[ "$(setting friend)" = kept ] || fail "the key the game does not know is gone: $(cat "$settings")"
[ ! -e "$settings.tmp" ] || fail "the temporary file is left"
type_key F6
eventually "F6 said nothing" grep -q 'the pace is classic from the next game; this one is recorded at brisk' "$play.err"
[ "$(title)" = "Quorva — brisk" ] || fail "F6 while recording changed the title to $(title)"
eventually "F6 while recording wrote no next pace into the file" set_to pace classic
type_key F6
eventually "F6 again said nothing" grep -q 'the pace is brisk from the next game' "$play.err"
eventually "F6 again wrote no next pace into the file" set_to pace brisk

step "a brisk play, with the sound on"
press "${play_button[@]}"
pressed=$(now_us)
wait_until 20 "end of the play" play_over "$played"
took=$((($(now_us) - pressed) / 100000))
step "the play took $((took / 10)).$((took % 10)) s"
sleep 0.5
shot "$E2E_WORK/window.png"
type_key Escape
wait_exit 0 10
exec 3>&-
sleep 0.5

step "the recording names the pace and replays exactly"
[ "$(head -n 1 "$session")" = "quorva recording 3 pace brisk presses as-one" ] ||
  fail "the recording begins $(head -n 1 "$session")"
rc=0
(cd "$replay" && "$QUORVA" --replay "$session" --picture "$E2E_WORK/replayed.png" \
  --notes "$E2E_WORK/notes.txt") >"$E2E_WORK/replay.out" 2>&1 || rc=$?
[ "$rc" = 0 ] || fail "the replay ended with status $rc: $(cat "$E2E_WORK/replay.out")"
differing=$(differs "$E2E_WORK/window.png" "$E2E_WORK/replayed.png")
[ "$differing" = 0 ] || fail "the replay's last picture differs in $differing pixels from the window's"
cmp "$play/jackpot.odf" "$replay/jackpot.odf" || fail "the jackpot files differ"
# The notes a quarter as long: the closest two (the start-up's, one after
# another) an eighth of a second apart, where the classic game's are half a
# second (the file's times are in hundredths).
gap=$(awk 'NR > 1 && (least == "" || $3 - last < least) { least = $3 - last } { last = $3 }
           END { printf "%.2f", least }' "$E2E_WORK/notes.txt")
case $gap in 0.12 | 0.13) ;; *) fail "the replay's closest notes are $gap s apart" ;; esac
window=($(window_pitches))
[ "${#window[@]}" -gt 0 ] || fail "the window sounded nothing after F5"
replayed=($(cut -d' ' -f2 "$E2E_WORK/notes.txt" | tail -n "${#window[@]}"))
for i in "${!window[@]}"; do
  d=$((window[i] - replayed[i]))
  [ "${d#-}" -le 2 ] || fail "note $((i + 1)) after F5: the window sounded ${window[i]} Hz, the replay ${replayed[i]} Hz"
done
step "${#window[@]} notes after F5 alike, the picture and the jackpot file alike"

step "a kept session: brisk in its first line, and F6 keeps its pace"
sessions=$XDG_STATE_HOME/quorva/sessions
start_game "$play"
wait_window
[ "$(title)" = "Quorva — brisk" ] || fail "the title is $(title)"
type_key F6
eventually "F6 said nothing in a kept session" grep -q 'the pace is classic from the next game; this one is recorded at brisk' "$play.err"
type_key Escape
wait_exit 0 20
[ "$(setting pace)" = classic ] || fail "F6 in a kept session wrote no next pace: $(cat "$settings")"
kept=$(ls "$sessions"/*.txt | tail -n 1)
[ "$(head -n 1 "$kept")" = "quorva recording 3 pace brisk presses as-one" ] ||
  fail "the kept session begins with $(head -n 1 "$kept")"
[ "$(head -n 1 "$kept")" = "$(head -n 1 "$session")" ] || fail "the kept session's first line is not --record's"

step "a watch of the brisk session at its pace, the file's pace classic"
printf '[quorva]\nfriend = kept\npace = classic\nsound = on\n' >"$settings"
start_game "$play" --watch "$session"
wait_window
eventually "the watch's title is not Quorva — brisk" titled "Quorva — brisk"
type_key Escape
wait_exit 0 10
[ "$(setting pace)" = classic ] || fail "the watch wrote the file: $(cat "$settings")"

step "F6 without a recording (keep = 0): the classic pace, kept"
printf '[quorva]\nfriend = kept\npace = brisk\nsound = on\nkeep = 0\n' >"$settings"
before=$(ls "$sessions" | wc -l)
start_game "$play"
wait_window
[ "$(title)" = "Quorva — brisk" ] || fail "the title is $(title)"
type_key F6
eventually "F6 wrote no pace = classic into the file" set_to pace classic
eventually "after F6 the title is not Quorva" titled Quorva
type_key Escape
wait_exit 0 20
[ "$(ls "$sessions" | wc -l)" = "$before" ] || fail "keep = 0 kept a session: $(ls "$sessions")"

step "--classic: the classic title, and F5 writes nothing"
printf '[quorva]\npace = brisk\nsound = off\n' >"$settings"
start_game "$play" --classic
wait_window
[ "$(title)" = Quorva ] || fail "with --classic the title is $(title)"
type_key F5
eventually "after F5 the title is not Quorva — sound off" titled "Quorva — sound off"
[ "$(cat "$settings")" = "$(printf '[quorva]\npace = brisk\nsound = off')" ] || fail "--classic wrote the file"
type_key Escape
wait_exit 0 20
