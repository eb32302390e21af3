#!/usr/bin/env bash
# While the installed Windows program plays, its save folder %APPDATA%\Quorva
# cannot be renamed or moved away (the game holds it sharing no deletion),
# so no folder can be put in its place: a second game shows the
# error report "Permission denied" and ends with status 1 after a key, and
# the first plays on and saves its jackpot there. Once it has ended the
# folder can be renamed again.
source "$(dirname "$0")/lib.sh"
start_wm

unzipped=$(folder unzipped "${DATA_FILES[@]}")
cp "$QUORVA_EXE" "$unzipped/"
export QUORVA_EXE="$unzipped/quorva.exe"
appdata=$(WINEDEBUG=-all wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')
save=$(winepath -u "$appdata\\Quorva" 2>/dev/null)
[ -n "$save" ] || fail "no %APPDATA% in the prefix"
mkdir -p "$save"
write_jackpot "$save/jackpot.odf" 3000000
kept=$(folder kept "${DATA_FILES[@]}")
cp "$save/jackpot.odf" "$kept/"
quick=$(expect quick "$kept" press "${card1_quick[@]}" 30)
first=$(folder first)  # no data here: the game plays as the installed one
start_game "$first"
wait_window 60
first_pid=$GAME_PID first_wid=$GAME_WID
wait_startup

# move_away COMMAND...: the save folder renamed, moved or removed by the
# command prompt of Windows, its words passed one by one (Wine would quote a
# command line given whole, which the prompt does not read); true when it is
# gone from its place.
move_away() {
  WINEDEBUG=-all wine cmd /c "$@" >"$E2E_WORK/cmd.out" 2>&1 || true
  [ ! -d "$save" ]
}

step "the save folder renamed and moved away while the game runs"
while IFS='|' read -r name how; do
  # shellcheck disable=SC2086 # the command's words
  ! move_away $how || fail "$name: the held folder went: $(cat "$E2E_WORK/cmd.out")"
  [ ! -e "$(winepath -u "$appdata\\Moved")" ] || fail "$name: a folder took its name"
done <<'TABLE'
renamed|ren %APPDATA%\Quorva Moved
moved away|move %APPDATA%\Quorva %APPDATA%\Moved
TABLE
[ "$(jackpot_units "$save/jackpot.odf")" -eq 3000000 ] || fail "the jackpot file changed"

step "a second game"
second=$(folder second)
second_game_refused "$second" "$first_wid"
grep -qF "another game is using the jackpot file $appdata\\Quorva\\jackpot.odf" "$second.err" ||
  fail "the second game's advice: $(cat "$second.err")"

step "the first game plays on and saves in its folder"
first_game_plays_on "$first_pid" "$first_wid" "$first" "$quick" "$save/jackpot.odf"

step "once the game has ended, the folder can be renamed"
move_away ren '%APPDATA%\Quorva' Moved || fail "the folder cannot be renamed: $(cat "$E2E_WORK/cmd.out")"
[ -f "$(winepath -u "$appdata\\Moved")/jackpot.odf" ] || fail "the renamed folder lost its file"
