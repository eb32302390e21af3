#!/usr/bin/env bash
# A read-only jackpot file in a folder of the game's data that the game may
# write is that folder's jackpot, as on Linux: the game plays with it, and
# Escape's save ends in the game's own report, "Path/File access error" in
# the module jackpot; a key ends it with status 1. %APPDATA% gets no
# jackpot file and the folder's file is untouched.
# Wine lets root write whatever a file's mode; for root the file is made
# immutable as well.
source "$(dirname "$0")/lib.sh"
CLEANUP='chattr -i "$E2E_WORK/unzipped/jackpot.odf" 2>/dev/null; chmod -R u+w "$E2E_WORK"'
start_wm

unzipped=$(folder unzipped "${DATA_FILES[@]}")
cp "$QUORVA_EXE" "$unzipped/"
export QUORVA_EXE="$unzipped/quorva.exe"
write_jackpot "$unzipped/jackpot.odf" 7000000
rest=$(expect rest "$unzipped")  # the table with the folder's jackpot
chmod a-w "$unzipped/jackpot.odf"
if [ "$(id -u)" -eq 0 ]; then chattr +i "$unzipped/jackpot.odf" || fail "cannot make the file immutable for root"; fi
appdata=$(WINEDEBUG=-all wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')
saved=$(winepath -u "$appdata\\Quorva\\jackpot.odf" 2>/dev/null)
[ -n "$saved" ] || fail "no %APPDATA% in the prefix"

start_game "$unzipped"
wait_window 60
wait_startup
wait_picture "$rest" 20
type_key Escape
wait_report "$unzipped.err" 30
grep -q "Path/File access error in module jackpot" "$unzipped.err" || fail "the report: $(cat "$unzipped.err")"
type_key space
wait_exit 1 30
[ "$(jackpot_units "$unzipped/jackpot.odf")" -eq 7000000 ] || fail "the folder's jackpot file changed"
[ ! -e "$saved" ] || fail "the game kept a jackpot file in %APPDATA%"
