#!/usr/bin/env bash
# A read-only folder with a read-only jackpot file (as a Windows player may
# find a folder on a CD): the game loads and plays; Escape's save is refused
# and the window shows the game's own error report, "Path/File access error"
# in the module jackpot; a key ends it with status 1 and the file keeps its
# bytes. Under root, whom Wine lets write whatever the file's mode, the file
# is made immutable instead.
source "$(dirname "$0")/lib.sh"
trap 'chattr -i "$E2E_WORK/play/jackpot.odf" 2>/dev/null; chmod -R u+w "$E2E_WORK" 2>/dev/null; end_wine' EXIT
start_wm

play=$(folder play "${DATA_FILES[@]}")
write_jackpot "$play/jackpot.odf" 4000000
cp "$play/jackpot.odf" "$E2E_WORK/before.odf"
rest=$(expect rest "$play")
chmod a-w "$play/jackpot.odf" "$play"
if [ "$(id -u)" -eq 0 ]; then
  chattr +i "$play/jackpot.odf" || fail "cannot make jackpot.odf immutable for root"
fi
start_game "$play"
wait_window 60
wait_startup
wait_picture "$rest" 20
type_key Escape
deadline=$((SECONDS + 20))
until grep -q "Hit any key to return to system" "$play.err" 2>/dev/null; do
  [ $SECONDS -lt $deadline ] || fail "no report after Escape"
  kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended without its report"
  sleep 0.2
done
grep -q "Path/File access error" "$play.err" || fail "the report names: $(cat "$play.err")"
grep -q "jackpot" "$play.err" || fail "the report names no module: $(cat "$play.err")"
shot "$E2E_WORK/report.png"
[ "$(count 7 "$E2E_WORK/report.png" 0 0 639 60)" -gt 100 ] || fail "no report text at the top of the window"
type_key space
wait_exit 1 10
cmp "$play/jackpot.odf" "$E2E_WORK/before.odf" || fail "the refused save changed the jackpot file"
