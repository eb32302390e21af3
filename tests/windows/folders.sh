#!/usr/bin/env bash
# Folders whose names are not ASCII, as a player unzips the game into them:
# in each, a replay of the Linux session (its jackpot file beside the game,
# so the replay holds to every check and ends with 0) leaves the same jackpot
# file there as the Linux replay in a folder of the same name; in the first,
# the window plays and Escape keeps its jackpot there. %APPDATA% stays empty
# (MendWideFolderNames).
source "$(dirname "$0")/lib.sh"
start_wm

appdata=$(WINEDEBUG=-all wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')
saved=$(winepath -u "$appdata\\Quorva\\jackpot.odf" 2>/dev/null)
[ -n "$saved" ] || fail "no %APPDATA% in the prefix"
session="$(dirname "$0")/session-linux.txt"

names=("Ünïcode dir" "νότες" "桌面" "🎲")
for name in "${names[@]}"; do
  step "a replay in \"$name\""
  for system in windows linux; do
    dir=$(folder "$system/$name" "${DATA_FILES[@]}")
    write_jackpot "$dir/jackpot.odf" 25000000
    cp "$session" "$dir/session.txt"
  done
  rc=0
  (cd "$E2E_WORK/windows/$name" && "$QUORVA" --replay session.txt) >"$E2E_WORK/replay.out" 2>"$E2E_WORK/replay.err" ||
    rc=$?
  [ "$rc" = 0 ] || fail "the replay in \"$name\" ended with status $rc: $(cat "$E2E_WORK/replay.err")"
  (cd "$E2E_WORK/linux/$name" && "$QUORVA_NATIVE" --replay session.txt) >/dev/null 2>&1 ||
    fail "the Linux replay in \"$name\" failed"
  cmp "$E2E_WORK/windows/$name/jackpot.odf" "$E2E_WORK/linux/$name/jackpot.odf" ||
    fail "the jackpot files in \"$name\" differ"
  [ ! -e "$saved" ] || fail "the replay in \"$name\" kept a jackpot in %APPDATA%"
done

name=${names[0]}
step "the window in \"$name\""
play=$(folder "play/$name" "${DATA_FILES[@]}")
write_jackpot "$play/jackpot.odf" 7000000
rest=$(expect rest "$play")
start_game "$play"
wait_window 60
wait_startup
wait_picture "$rest" 20
type_key Escape
wait_exit 0 30
[ "$(jackpot_units "$play/jackpot.odf")" -eq 7000000 ] || fail "the folder's jackpot file changed"
[ ! -e "$saved" ] || fail "the window kept its jackpot in %APPDATA%"
