#!/usr/bin/env bash
# A recording made by the Linux game in its window (session-linux.txt: card 2
# on, two quick picks, a play, a spot, a second play), replayed by the Windows
# program from a file named séance.txt into notes named νότες.txt: the same
# final picture, the same notes at the same times, the same jackpot file, byte
# for byte, as the Linux game's replay of it.
source "$(dirname "$0")/lib.sh"

session="$(dirname "$0")/session-linux.txt"
for system in windows linux; do
  dir=$(folder "$system" "${DATA_FILES[@]}")
  write_jackpot "$dir/jackpot.odf" 25000000
  cp "$session" "$dir/séance.txt"
done
run() {  # run SYSTEM PROGRAM
  local rc=0
  (cd "$E2E_WORK/$1" && "$2" --replay séance.txt --picture last.png --notes νότες.txt) \
    >"$E2E_WORK/$1.out" 2>"$E2E_WORK/$1.err" || rc=$?
  [ "$rc" = 0 ] || fail "the $1 replay ended with status $rc: $(cat "$E2E_WORK/$1.err")"
}
run windows "$QUORVA"
run linux "$QUORVA_NATIVE"

w=$E2E_WORK/windows l=$E2E_WORK/linux
[ "$(differs "$w/last.png" "$l/last.png")" = 0 ] || fail "the last pictures differ"
cmp "$w/νότες.txt" "$l/νότες.txt" || fail "the notes differ"
cmp "$w/jackpot.odf" "$l/jackpot.odf" || fail "the jackpot files differ"
[ "$(jackpot_units "$w/jackpot.odf")" -ne 25000000 ] || fail "the plays did not reach the jackpot"
step "$(wc -l <"$w/νότες.txt") notes, the picture and the jackpot file alike"

# A recording that parts from the game stops the replay with status 3 and
# puts the jackpot file back as it was.
sed 's/^\(check [0-9]* balls\) [0-9]*/\1 99/' "$session" >"$w/parted.txt"
write_jackpot "$w/jackpot.odf" 25000000
cp "$w/jackpot.odf" "$E2E_WORK/before.odf"
rc=0
(cd "$w" && "$QUORVA" --replay parted.txt) >"$E2E_WORK/parted.out" 2>"$E2E_WORK/parted.err" || rc=$?
[ "$rc" = 3 ] || fail "a parting replay ended with status $rc"
grep -q 'parted.txt:' "$E2E_WORK/parted.err" || fail "the parting is not named: $(cat "$E2E_WORK/parted.err")"
cmp "$w/jackpot.odf" "$E2E_WORK/before.odf" || fail "a parting replay changed the jackpot file"
