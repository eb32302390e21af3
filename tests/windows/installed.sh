#!/usr/bin/env bash
# Where the Windows program keeps its files, as a player unzips it:
#  1. started from another folder (a shortcut's, a command prompt's): it
#     reads the data files beside quorva.exe and keeps its jackpot in
#     %APPDATA%\Quorva, leaving nothing in either folder;
#  2. started in its own folder made read-only, with a read-only jackpot file
#     there (Program Files, a CD): the same, the folder's file untouched;
#  3. a jackpot file in %APPDATA%\Quorva that cannot be written: found at
#     start, before a play, the game's own report, "Path/File access error"
#     in the module jackpot, with a line of advice naming the file on
#     standard error and on the report screen; a key ends it with status 1.
# Wine lets root write whatever a file's or folder's mode; for root the
# read-only files and the folder are made immutable as well.
source "$(dirname "$0")/lib.sh"
CLEANUP='chattr -i "$E2E_WORK/unzipped" "$E2E_WORK/unzipped/jackpot.odf" "$saved" 2>/dev/null; chmod -R u+w "$E2E_WORK"'
start_wm

read_only() {
  chmod a-w "$@"
  if [ "$(id -u)" -eq 0 ]; then chattr +i "$@" || fail "cannot make $* immutable for root"; fi
}

unzipped=$(folder unzipped "${DATA_FILES[@]}")
cp "$QUORVA_EXE" "$unzipped/"
export QUORVA_EXE="$unzipped/quorva.exe"
rest=$(expect rest "$unzipped")
elsewhere=$(folder elsewhere)
appdata=$(WINEDEBUG=-all wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')
saved=$(winepath -u "$appdata\\Quorva\\jackpot.odf" 2>/dev/null)
[ -n "$saved" ] || fail "no %APPDATA% in the prefix"
step "%APPDATA% is $appdata"

run_to_escape() {  # run_to_escape FOLDER: the resting table, then Escape
  start_game "$1"
  wait_window 60
  wait_startup
  wait_picture "$rest" 20
  type_key Escape
}

step "started from another folder"
run_to_escape "$elsewhere"
wait_exit 0 30
[ -f "$saved" ] || fail "no jackpot file in %APPDATA%\\Quorva"
[ "$(stat -c %s "$saved")" -eq 8 ] || fail "the saved jackpot file is not 8 bytes"
[ -z "$(ls "$elsewhere")" ] || fail "the game left files in the folder it was started in: $(ls "$elsewhere")"
[ ! -e "$unzipped/jackpot.odf" ] || fail "the game kept a jackpot file beside quorva.exe"

step "started in its own read-only folder"
write_jackpot "$saved" 6000000
write_jackpot "$unzipped/jackpot.odf" 7000000
kept=$(folder kept "${DATA_FILES[@]}")
cp "$saved" "$kept/"
rest=$(expect rest-kept "$kept")  # the table with the jackpot of %APPDATA%
# The folder too takes no new file, also for root: a read-only jackpot file
# in a folder the game may write stays that folder's.
read_only "$unzipped/jackpot.odf"
read_only "$unzipped"
run_to_escape "$unzipped"
wait_exit 0 30
[ "$(jackpot_units "$saved")" -eq 6000000 ] || fail "%APPDATA%'s jackpot saved as $(jackpot_units "$saved")"
[ "$(jackpot_units "$unzipped/jackpot.odf")" -eq 7000000 ] || fail "the folder's jackpot file changed"

step "the kept jackpot file cannot be written: reported at start"
read_only "$saved"
start_game "$elsewhere"
wait_report "$elsewhere.err" 60
grep -q "Path/File access error in module jackpot" "$elsewhere.err" || fail "the report: $(cat "$elsewhere.err")"
grep -qF 'Quorva\jackpot.odf cannot be read and written' "$elsewhere.err" || fail "the advice names no file: $(cat "$elsewhere.err")"
wait_window 60
# The installed game's report screen holds its advice below the report.
wait_until 20 "the report and its advice on the screen" report_and_advice
type_key space
wait_exit 1 30
[ "$(jackpot_units "$saved")" -eq 6000000 ] || fail "the refused save changed the file"
